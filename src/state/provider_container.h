#pragma once

#include "platform/error.h"
#include "state/element.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "state/subscription.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <any>
#include <deque>
#include <optional>

namespace ravelin::state {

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

} // namespace ravelin::state

// The element templates need the container and Ref complete; the container's templates
// below need the elements.
#include "state/provider_elements_p.h"

namespace ravelin::state {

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
