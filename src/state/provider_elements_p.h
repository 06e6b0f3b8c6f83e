/*
 * Builds, stores and announces the values behind providers. A build runs the provider's factory
 * between beginBuild and endBuild, then publish stores the result, compares it with the old one
 * and, on a difference, tells dependents and listeners. Plain and notifier builds let exceptions
 * out, while future and stream builds turn them into error values. Those two also number their
 * builds, so a result that arrives late can be matched to the build that asked for it and dropped
 * if another has taken over.
 */
#pragma once

// The element kinds behind each provider kind: how each builds and publishes its
// value. Included by state/provider_container.h only, between the container's class
// and its templates.

#include <algorithm>
#include <optional>
#include <vector>

namespace ravelin::state {

// Element that keeps a value of type V with its listeners.
template <typename V>
class TypedElement : public ElementBase {
public:
    using Listener = std::function<void(const std::optional<V>&, const V&)>;
    using ElementBase::ElementBase;

    // Needs a stored value: dereferencing is undefined before the first publish, or between letGo
    // and publishEdited. Code that can run that early asks hasValue first.
    const V& value() const { return *value_; }
    bool hasValue() const { return value_.has_value(); }

    // The returned id is the only handle for removal, since std::function objects cannot be
    // compared with each other. It comes from the container.
    quint64 addListener(Listener fn)
    {
        const quint64 id = container().nextListenerId();
        listeners_.push_back({id, std::move(fn)});
        return id;
    }
    bool hasListeners() const override { return !listeners_.empty(); }
    void removeListener(quint64 id) override
    {
        // Erased before the container is asked about releasing the element, so hasListeners
        // already gives the answer without this listener.
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
        container().releaseIfUnused(*this);
    }

protected:
    // Replaces the value; when it differs, marks dependents dirty, tells the
    // listeners, then brings listened dependents up to date.
    void publish(V next)
    {
        // The old value is moved out before the new one goes in, so both exist for the comparison
        // and listeners can be given the two together.
        std::optional<V> previous = std::move(value_);
        value_ = std::move(next);
        if (previous && same(*previous, *value_))
            return;
        // A first value is stored silently, because there was no earlier one to differ from.
        if (!previous)
            return;
        announce(previous);
    }
    // Lets the value go, so that its other holder may edit it where it lies; until
    // publishEdited, nothing may read it.
    void letGo() { value_.reset(); }
    // Publishes a value edited where it lies: always a change, told with no previous
    // value.
    void publishEdited(V next)
    {
        value_ = std::move(next);
        announce(std::nullopt);
    }

    void teardown() override { listeners_.clear(); }

private:
    // Marks dependents dirty, tells the listeners, then brings listened dependents up
    // to date.
    void announce(const std::optional<V>& previous)
    {
        container().markDependentsDirty(*this);
        // Iterates over a copy because a listener may add or remove listeners, which would
        // invalidate iterators into listeners_. One added during the round is not in the copy and
        // first hears the next change.
        const auto snapshot = listeners_;
        const auto alive = weakSelf();
        for (const auto& entry : snapshot) {
            if (alive.expired())
                break;
            // Looks the id up again in the live list, so a listener removed by an earlier one in
            // this round is not called. If A removes B, B stays silent although the copy still
            // holds it.
            if (std::any_of(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.id == entry.id; }))
                entry.fn(previous, *value_);
        }
        container().flush();
    }

    static bool same(const V& a, const V& b)
    {
        // A type without == counts as different each time, so every publish after the first one is
        // announced.
        if constexpr (std::equality_comparable<V>)
            return a == b;
        else
            return false;
    }

    struct Entry {
        quint64 id;
        Listener fn;
    };
    std::optional<V> value_;
    std::vector<Entry> listeners_;
};

// Holds what a plain factory returns. When the factory throws, the exception reaches the caller
// and the value from the last good build stays in place.
template <typename T>
class ValueElement : public TypedElement<T> {
public:
    ValueElement(ProviderContainer& c, const Provider<T>& p, std::function<T(Ref&)> factory)
        : TypedElement<T>(c, p.id(), p.name(), p.lifetime()), factory_(std::move(factory))
    {
    }

protected:
    void build() override
    {
        this->container().beginBuild(*this);
        // Optional, so that T needs no default constructor and can be filled inside the try block.
        std::optional<T> next;
        try {
            next.emplace(factory_(this->ref()));
        } catch (...) {
            // endBuild has to run on the failing path too, to pair with beginBuild; otherwise the
            // element would be left in the middle of a build.
            this->container().endBuild(*this);
            throw;
        }
        this->container().endBuild(*this);
        this->publish(std::move(*next));
    }

private:
    std::function<T(Ref&)> factory_;
};

// Keeps one notifier object across rebuilds: the factory runs once, and later builds only call
// build() on the same object. Its signals publish changes made between builds.
template <typename N>
class NotifierElement : public TypedElement<typename N::State> {
public:
    using S = typename N::State;
    NotifierElement(ProviderContainer& c, const NotifierProvider<N>& p, std::function<std::unique_ptr<N>(Ref&)> f)
        : TypedElement<S>(c, p.id(), p.name(), p.lifetime()), factory_(std::move(f))
    {
    }

    N& notifier()
    {
        // Before the first build there is no notifier, so ensureFresh is relied on to run build(),
        // which creates it.
        if (!notifier_)
            this->container().ensureFresh(*this);
        return *notifier_;
    }

protected:
    void build() override
    {
        this->container().beginBuild(*this);
        try {
            if (!notifier_) {
                notifier_ = factory_(this->ref());
                // Connected only when the notifier is created; connecting on each rebuild would
                // publish every change several times. With the notifier as context object, Qt
                // drops the connections when it is destroyed.
                QObject::connect(notifier_.get(), &NotifierBase::changed, notifier_.get(), [this] {
                    if (!this->isBuilding())
                        this->publish(notifier_->state());
                });
                // While building, the build's end publishes what an edit made.
                QObject::connect(notifier_.get(), &NotifierBase::editing, notifier_.get(), [this] {
                    if (!this->isBuilding())
                        this->letGo();
                });
                QObject::connect(notifier_.get(), &NotifierBase::edited, notifier_.get(), [this] {
                    if (!this->isBuilding())
                        this->publishEdited(notifier_->state());
                });
            }
            Notifier<S>& base = *notifier_;
            // Adopting the state and running didBuild both happen before endBuild, so signals they
            // raise are ignored and the single publish at the end carries the final state.
            base.adoptBuiltState(base.build(this->ref()));
            base.didBuild(this->ref());
        } catch (...) {
            this->container().endBuild(*this);
            throw;
        }
        this->container().endBuild(*this);
        this->publish(notifier_->state());
    }

    void teardown() override
    {
        TypedElement<S>::teardown();
        notifier_.reset();
    }

private:
    std::function<std::unique_ptr<N>(Ref&)> factory_;
    std::unique_ptr<N> notifier_;
};

// Publishes a loading or reloading value at once, then the task's result or error when it
// finishes, provided no newer build or disposer has raised generation_ meanwhile.
template <typename T>
class FutureElement : public TypedElement<AsyncValue<T>> {
public:
    FutureElement(ProviderContainer& c, const FutureProvider<T>& p, std::function<QCoro::Task<T>(Ref&)> f)
        : TypedElement<AsyncValue<T>>(c, p.id(), p.name(), p.lifetime()), factory_(std::move(f))
    {
    }

protected:
    void build() override
    {
        const int generation = ++generation_;
        // Makes a running task stale once the disposer has run. If a build got 1 and then a
        // disposer and a rebuild follow, the counter is 3, and the first task's result no longer
        // matches.
        this->addDisposer([this] { ++generation_; });
        AsyncValue<T> next = this->hasValue() ? this->value().reloading() : AsyncValue<T>::loading();
        this->container().beginBuild(*this);
        std::optional<QCoro::Task<T>> task;
        QString failure;
        try {
            task.emplace(factory_(this->ref()));
        } catch (...) {
            failure = errorMessage(std::current_exception());
        }
        this->container().endBuild(*this);
        // No task means the factory itself threw; the failure becomes the published value instead
        // of leaving build().
        if (!task) {
            this->publish(next.withError(failure));
            return;
        }
        // Must precede await: a QCoro task starts running at once, so an already finished one
        // publishes its data inside that call, and a loading value published afterwards would
        // overwrite it.
        this->publish(std::move(next));
        await(this->weakSelf(), generation, std::move(*task));
    }

private:
    // Static and given only a weak handle, so nothing touches the element after the suspension
    // until it is known to be alive.
    static QCoro::Task<> await(std::weak_ptr<ElementBase*> self, int generation, QCoro::Task<T> task)
    {
        std::optional<T> value;
        QString failure;
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            failure = errorMessage(std::current_exception());
        }
        const auto alive = self.lock();
        // The element counts as gone when the handle has expired or when the pointer it holds is
        // null.
        if (!alive || !*alive)
            co_return;
        auto* element = static_cast<FutureElement*>(*alive);
        if (element->generation_ != generation)
            co_return;
        if (value)
            element->publish(AsyncValue<T>::data(std::move(*value)));
        else
            element->publish(element->value().withError(failure));
    }

    std::function<QCoro::Task<T>(Ref&)> factory_;
    int generation_ = 0;
};

// Hands a live source's values to its provider; values sent after the provider was
// rebuilt or disposed are dropped.
template <typename T>
class Emitter {
public:
    Emitter(std::weak_ptr<ElementBase*> element, int generation) : element_(std::move(element)), generation_(generation) {}

    void data(T value) const { send(AsyncValue<T>::data(std::move(value)), {}); }
    void error(QString message) const { send({}, std::move(message)); }
    bool isCurrent() const;

private:
    // Without a value this reports an error, and message is read only in that case.
    void send(std::optional<AsyncValue<T>> value, QString message) const;

    std::weak_ptr<ElementBase*> element_;
    int generation_;
};

// Lets a factory push values through an Emitter at any time. Those sent during the build are held
// back until it ends, later ones are published directly.
template <typename T>
class StreamElement : public TypedElement<AsyncValue<T>> {
public:
    StreamElement(ProviderContainer& c, const StreamProvider<T>& p, std::function<void(Ref&, Emitter<T>)> f)
        : TypedElement<AsyncValue<T>>(c, p.id(), p.name(), p.lifetime()), factory_(std::move(f))
    {
    }

    int generation() const { return generation_; }

    // Called by the emitter.
    void receive(std::optional<AsyncValue<T>> value, QString message)
    {
        AsyncValue<T> next = value ? std::move(*value)
            : this->hasValue()     ? this->value().withError(std::move(message))
                                   : AsyncValue<T>::error(std::move(message));
        if (this->isBuilding()) {
            // Overwrites what was held before: a factory that sends 1 and then 2 while building
            // publishes only 2.
            buffered_ = std::move(next);
            return;
        }
        this->publish(std::move(next));
    }

protected:
    void build() override
    {
        const int generation = ++generation_;
        this->addDisposer([this] { ++generation_; });
        AsyncValue<T> next = this->hasValue() ? this->value().reloading() : AsyncValue<T>::loading();
        // A factory that sent a value and then threw leaves it here, since the error path returns
        // early; without this reset the next build could publish it.
        buffered_.reset();
        this->container().beginBuild(*this);
        QString failure;
        try {
            factory_(this->ref(), Emitter<T>(this->weakSelf(), generation));
        } catch (...) {
            failure = errorMessage(std::current_exception());
        }
        this->container().endBuild(*this);
        if (!failure.isEmpty()) {
            this->publish(next.withError(failure));
            return;
        }
        // A value sent during the build replaces the loading one, so listeners never see loading
        // in between.
        this->publish(buffered_ ? std::move(*buffered_) : std::move(next));
        buffered_.reset();
    }

private:
    std::function<void(Ref&, Emitter<T>)> factory_;
    std::optional<AsyncValue<T>> buffered_;
    int generation_ = 0;
};

template <typename T>
bool Emitter<T>::isCurrent() const
{
    const auto alive = element_.lock();
    // The cast holds because StreamElement<T> hands its own handle to an Emitter of the same T.
    return alive && *alive && static_cast<StreamElement<T>*>(*alive)->generation() == generation_;
}

template <typename T>
void Emitter<T>::send(std::optional<AsyncValue<T>> value, QString message) const
{
    if (!isCurrent())
        return;
    static_cast<StreamElement<T>*>(*element_.lock())->receive(std::move(value), std::move(message));
}

} // namespace ravelin::state
