#pragma once

#include "platform/error.h"
#include "state/element.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <any>
#include <deque>
#include <optional>

namespace ravelin::state {

// A replacement factory for one provider, given to the container at construction.
struct ProviderOverride {
    ProviderId id;
    std::any factory;
};

template <typename K>
ProviderOverride overrideProvider(const K& provider, typename K::Factory factory)
{
    return {provider.id(), std::any(std::move(factory))};
}

template <typename T>
ProviderOverride overrideWithValue(const Provider<T>& provider, T value)
{
    return overrideProvider(provider, std::function<T(Ref&)>([value](Ref&) { return value; }));
}

// Keeps a listener registered; dropping it unsubscribes.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<ElementBase*> element, quint64 id) : element_(std::move(element)), id_(id) {}
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription() { cancel(); }

    void cancel();
    bool isActive() const;

private:
    std::weak_ptr<ElementBase*> element_;
    quint64 id_ = 0;
};

// Holds the value of every provider read through it. Values are created on first
// read; a value whose sources change is rebuilt at once when something listens to
// it, and otherwise at its next read. All calls come from the UI thread.
class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(std::vector<ProviderOverride> overrides = {}, QObject* parent = nullptr);
    ~ProviderContainer() override;

    template <typename K>
    typename K::Value read(const K& provider);

    template <typename N>
    N& notifier(const NotifierProvider<N>& provider);

    // Calls fn(previous, next) after every change of the provider's value; with
    // fireImmediately, once at once with no previous value. A context object ends
    // the subscription when it is destroyed.
    template <typename K, typename F>
    [[nodiscard]] Subscription listen(const K& provider, F fn, bool fireImmediately = false,
        QObject* context = nullptr);

    // Disposes the provider's value; it is built again at once when something listens
    // to it, otherwise at its next read.
    template <typename K>
    void invalidate(const K& provider);

    template <typename K>
    bool exists(const K& provider) const
    {
        return elements_.contains(provider.id());
    }

    // Internal interface of the elements.
    void markDependentsDirty(ElementBase& element);
    void flush();
    void beginBuild(ElementBase& element);
    void endBuild(ElementBase& element);
    void recordWatch(ElementBase& dependent, ElementBase& source);
    void ensureFresh(ElementBase& element);
    void releaseIfUnused(ElementBase& element);
    quint64 nextListenerId() { return ++listenerIds_; }

private:
    friend class Ref;

    template <typename K>
    typename K::Element& elementFor(const K& provider);
    ElementBase* find(const ProviderId& id) const;
    void invalidateElement(ElementBase& element);
    void markDirty(ElementBase& element);
    void markCheck(ElementBase& element);
    void settleSources(ElementBase& element);
    void dispose(ElementBase& element);
    void scheduleRelease(ElementBase& element);

    QHash<ProviderId, std::shared_ptr<ElementBase>> elements_;
    QHash<ProviderId, std::any> overrides_;
    std::deque<std::weak_ptr<ElementBase*>> pending_;
    std::deque<std::weak_ptr<ElementBase*>> resourceChecks_;
    bool flushing_ = false;
    bool destroying_ = false;
    quint64 order_ = 0;
    quint64 listenerIds_ = 0;
};

// What a factory gets: reads with or without a dependency, listeners and disposers
// that belong to the value being built.
class Ref {
public:
    explicit Ref(ElementBase& element) : element_(element) {}

    // Reads the provider; while building, the value being built depends on it.
    template <typename K>
    typename K::Value watch(const K& provider);
    template <typename K>
    typename K::Value read(const K& provider)
    {
        return container().read(provider);
    }
    template <typename N>
    N& readNotifier(const NotifierProvider<N>& provider)
    {
        return container().notifier(provider);
    }
    // A listener that lasts until this value is rebuilt or disposed.
    template <typename K, typename F>
    void listen(const K& provider, F fn, bool fireImmediately = false);

    void onDispose(std::function<void()> fn) { element_.addDisposer(std::move(fn)); }
    ProviderContainer& container() const { return element_.container(); }

private:
    ElementBase& element_;
};

// Element that keeps a value of type V with its listeners.
template <typename V>
class TypedElement : public ElementBase {
public:
    using Listener = std::function<void(const std::optional<V>&, const V&)>;
    using ElementBase::ElementBase;

    const V& value() const { return *value_; }
    bool hasValue() const { return value_.has_value(); }

    quint64 addListener(Listener fn)
    {
        const quint64 id = container().nextListenerId();
        listeners_.push_back({id, std::move(fn)});
        return id;
    }
    bool hasListeners() const override { return !listeners_.empty(); }
    void removeListener(quint64 id) override
    {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
        container().releaseIfUnused(*this);
    }

protected:
    // Replaces the value; when it differs, marks dependents dirty, tells the
    // listeners, then brings listened dependents up to date.
    void publish(V next)
    {
        std::optional<V> previous = std::move(value_);
        value_ = std::move(next);
        if (previous && same(*previous, *value_))
            return;
        if (!previous)
            return;
        container().markDependentsDirty(*this);
        const auto snapshot = listeners_;
        const auto alive = weakSelf();
        for (const auto& entry : snapshot) {
            if (alive.expired())
                break;
            if (std::any_of(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.id == entry.id; }))
                entry.fn(previous, *value_);
        }
        container().flush();
    }

    void teardown() override { listeners_.clear(); }

private:
    static bool same(const V& a, const V& b)
    {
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
        std::optional<T> next;
        try {
            next.emplace(factory_(this->ref()));
        } catch (...) {
            this->container().endBuild(*this);
            throw;
        }
        this->container().endBuild(*this);
        this->publish(std::move(*next));
    }

private:
    std::function<T(Ref&)> factory_;
};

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
                QObject::connect(notifier_.get(), &NotifierBase::changed, notifier_.get(), [this] {
                    if (!this->isBuilding())
                        this->publish(notifier_->state());
                });
            }
            Notifier<S>& base = *notifier_;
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
        if (!task) {
            this->publish(next.withError(failure));
            return;
        }
        this->publish(std::move(next));
        await(this->weakSelf(), generation, std::move(*task));
    }

private:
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
    void send(std::optional<AsyncValue<T>> value, QString message) const;

    std::weak_ptr<ElementBase*> element_;
    int generation_;
};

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
    return alive && *alive && static_cast<StreamElement<T>*>(*alive)->generation() == generation_;
}

template <typename T>
void Emitter<T>::send(std::optional<AsyncValue<T>> value, QString message) const
{
    if (!isCurrent())
        return;
    static_cast<StreamElement<T>*>(*element_.lock())->receive(std::move(value), std::move(message));
}

// ---- container templates ----

template <typename K>
typename K::Element& ProviderContainer::elementFor(const K& provider)
{
    const ProviderId id = provider.id();
    if (ElementBase* existing = find(id))
        return static_cast<typename K::Element&>(*existing);
    if (destroying_)
        throw Error(QStringLiteral("The state container is shutting down"));
    typename K::Factory factory = provider.factory();
    if (const auto it = overrides_.constFind(id); it != overrides_.constEnd())
        factory = std::any_cast<typename K::Factory>(*it);
    auto element = std::make_shared<typename K::Element>(*this, provider, std::move(factory));
    auto& ref = *element;
    ref.order_ = ++order_;
    elements_.insert(id, std::move(element));
    return ref;
}

template <typename K>
typename K::Value ProviderContainer::read(const K& provider)
{
    auto& element = elementFor(provider);
    ensureFresh(element);
    typename K::Value value = element.value();
    scheduleRelease(element);
    return value;
}

template <typename N>
N& ProviderContainer::notifier(const NotifierProvider<N>& provider)
{
    auto& element = elementFor(provider);
    ensureFresh(element);
    return element.notifier();
}

template <typename K, typename F>
Subscription ProviderContainer::listen(const K& provider, F fn, bool fireImmediately, QObject* context)
{
    auto& element = elementFor(provider);
    ensureFresh(element);
    using V = typename K::Value;
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    const quint64 id = element.addListener([fn, guard, guarded](const std::optional<V>& prev, const V& next) {
        if (guarded && !guard)
            return;
        fn(prev, next);
    });
    Subscription subscription(element.weakSelf(), id);
    if (context) {
        auto weak = element.weakSelf();
        QObject::connect(context, &QObject::destroyed, this, [weak, id] {
            if (const auto alive = weak.lock(); alive && *alive)
                (*alive)->removeListener(id);
        });
    }
    if (fireImmediately)
        fn(std::optional<V>(), element.value());
    return subscription;
}

template <typename K>
void ProviderContainer::invalidate(const K& provider)
{
    if (ElementBase* element = find(provider.id()))
        invalidateElement(*element);
}

template <typename K>
typename K::Value Ref::watch(const K& provider)
{
    ProviderContainer& c = container();
    if (!element_.isBuilding())
        return c.read(provider);
    auto& source = c.template elementFor<K>(provider);
    c.ensureFresh(source);
    c.recordWatch(element_, source);
    return source.value();
}

template <typename K, typename F>
void Ref::listen(const K& provider, F fn, bool fireImmediately)
{
    auto subscription = std::make_shared<Subscription>(container().listen(provider, std::move(fn), fireImmediately));
    onDispose([subscription] { subscription->cancel(); });
}

} // namespace ravelin::state
