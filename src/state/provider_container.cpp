#include "state/provider_container.h"

#include "platform/crash_log.h"

#include <QMetaObject>

#include <algorithm>

namespace ravelin::state {

ElementBase::ElementBase(ProviderContainer& container, ProviderId id, QString name, Lifetime lifetime)
    : container_(container)
    , id_(std::move(id))
    , name_(std::move(name))
    , lifetime_(lifetime)
    , ref_(std::make_unique<Ref>(*this))
    , self_(std::make_shared<ElementBase*>(this))
{
}

ElementBase::~ElementBase()
{
    *self_ = nullptr;
}

void ElementBase::runDisposers()
{
    auto disposers = std::move(disposers_);
    disposers_.clear();
    for (auto it = disposers.rbegin(); it != disposers.rend(); ++it)
        (*it)();
}

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides, QObject* parent) : QObject(parent)
{
    for (auto& o : overrides)
        overrides_.insert(o.id, std::move(o.factory));
}

ProviderContainer::~ProviderContainer()
{
    destroying_ = true;
    std::vector<std::shared_ptr<ElementBase>> all(elements_.begin(), elements_.end());
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->order_ > b->order_; });
    for (auto& element : all)
        element->runDisposers();
    for (auto& element : all)
        element->teardown();
    elements_.clear();
}

ElementBase* ProviderContainer::find(const ProviderId& id) const
{
    const auto it = elements_.constFind(id);
    return it == elements_.constEnd() ? nullptr : it->get();
}

void ProviderContainer::beginBuild(ElementBase& element)
{
    element.building_ = true;
    element.newSources_.clear();
}

void ProviderContainer::endBuild(ElementBase& element)
{
    element.building_ = false;
    std::vector<ElementBase*> dropped;
    for (ElementBase* old : element.sources_) {
        if (std::find(element.newSources_.begin(), element.newSources_.end(), old) == element.newSources_.end())
            dropped.push_back(old);
    }
    element.sources_ = std::move(element.newSources_);
    element.newSources_.clear();
    for (ElementBase* source : dropped) {
        std::erase(source->dependents_, &element);
        releaseIfUnused(*source);
    }
}

void ProviderContainer::recordWatch(ElementBase& dependent, ElementBase& source)
{
    if (&dependent == &source || source.building_)
        throw Error(QStringLiteral("Provider %1 depends on itself").arg(source.name()));
    if (std::find(dependent.newSources_.begin(), dependent.newSources_.end(), &source) == dependent.newSources_.end())
        dependent.newSources_.push_back(&source);
    if (std::find(source.dependents_.begin(), source.dependents_.end(), &dependent) == source.dependents_.end())
        source.dependents_.push_back(&dependent);
}

void ProviderContainer::ensureFresh(ElementBase& element)
{
    if (element.building_)
        throw Error(QStringLiteral("Provider %1 depends on itself").arg(element.name()));
    if (element.freshness_ == ElementBase::Freshness::Clean)
        return;
    // Sources first, so that the build below reads settled values and no source
    // changes under it (each node of a diamond is built once).
    const auto sources = element.sources_;
    for (ElementBase* source : sources)
        ensureFresh(*source);
    if (element.freshness_ == ElementBase::Freshness::Check) {
        element.freshness_ = ElementBase::Freshness::Clean;
        return;
    }
    element.freshness_ = ElementBase::Freshness::Clean;
    try {
        element.build();
    } catch (...) {
        element.freshness_ = ElementBase::Freshness::Dirty;
        flush();
        throw;
    }
    // What changed while the build ran is told once the last build under way has ended.
    flush();
}

void ProviderContainer::markDependentsDirty(ElementBase& element)
{
    const auto dependents = element.dependents_;
    for (ElementBase* dependent : dependents)
        markDirty(*dependent);
}

void ProviderContainer::markDirty(ElementBase& element)
{
    if (element.freshness_ == ElementBase::Freshness::Dirty || element.building_)
        return;
    element.freshness_ = ElementBase::Freshness::Dirty;
    element.runDisposers();
    for (ElementBase* dependent : element.dependents_)
        markCheck(*dependent);
    if (element.hasListeners())
        pending_.push_back(element.weakSelf());
}

void ProviderContainer::markCheck(ElementBase& element)
{
    if (element.freshness_ != ElementBase::Freshness::Clean)
        return;
    element.freshness_ = ElementBase::Freshness::Check;
    for (ElementBase* dependent : element.dependents_)
        markCheck(*dependent);
    if (element.hasListeners())
        pending_.push_back(element.weakSelf());
    else if (element.hasDisposers())
        resourceChecks_.push_back(element.weakSelf());
}

void ProviderContainer::settleSources(ElementBase& element)
{
    // A value that holds something (a live query, a timer) must let it go as soon as
    // a source really changed, even when nobody reads the value: its sources are
    // brought up to date, which marks it dirty and disposes it if one of them changed.
    // The value itself is rebuilt only at its next read.
    if (element.freshness_ != ElementBase::Freshness::Check)
        return;
    const auto sources = element.sources_;
    for (ElementBase* source : sources) {
        if (source->freshness_ == ElementBase::Freshness::Check)
            settleSources(*source);
        if (source->freshness_ == ElementBase::Freshness::Dirty && source->isActive())
            ensureFresh(*source);
        if (element.freshness_ == ElementBase::Freshness::Dirty)
            return;
    }
    // Every source settled without a change: the value is up to date after all.
    if (std::all_of(element.sources_.begin(), element.sources_.end(),
            [](const ElementBase* s) { return s->freshness_ == ElementBase::Freshness::Clean; }))
        element.freshness_ = ElementBase::Freshness::Clean;
}

void ProviderContainer::flush()
{
    // A source that answers with a change while a value is being built (one it watches
    // for the first time, or a notifier set from the build) is told once every build
    // under way has ended: a dependent brought up to date now would reach the value
    // being built through its sources and take it for a cycle.
    if (flushing_ || destroying_ || (pending_.empty() && resourceChecks_.empty()))
        return;
    if (std::any_of(elements_.cbegin(), elements_.cend(), [](const auto& e) { return e->isBuilding(); }))
        return;
    flushing_ = true;
    while (!pending_.empty() || !resourceChecks_.empty()) {
        const bool listened = !pending_.empty();
        auto& queue = listened ? pending_ : resourceChecks_;
        const auto alive = queue.front().lock();
        queue.pop_front();
        // A value being built (a listener read it, and one of its sources answered at
        // once) settles when its build ends and tells its listeners then.
        if (!alive || !*alive || (*alive)->isBuilding())
            continue;
        try {
            if (listened && (*alive)->hasListeners())
                ensureFresh(**alive);
            else if (!listened)
                settleSources(**alive);
        } catch (...) {
            // A value whose factory fails stays dirty and its next read raises the
            // error; as that read may be far off, the failure is logged now.
            platform::CrashLog::record(errorMessage(std::current_exception()), QString(),
                QStringLiteral("rebuilding ") + (*alive)->name());
        }
    }
    flushing_ = false;
}

void ProviderContainer::invalidateElement(ElementBase& element)
{
    element.runDisposers();
    element.freshness_ = ElementBase::Freshness::Dirty;
    for (ElementBase* dependent : element.dependents_)
        markCheck(*dependent);
    if (element.isActive())
        pending_.push_front(element.weakSelf());
    flush();
}

void ProviderContainer::releaseIfUnused(ElementBase& element)
{
    if (destroying_ || element.lifetime() != Lifetime::Disposable || element.isActive() || element.building_)
        return;
    dispose(element);
}

void ProviderContainer::scheduleRelease(ElementBase& element)
{
    if (element.lifetime() != Lifetime::Disposable || element.isActive())
        return;
    auto weak = element.weakSelf();
    QMetaObject::invokeMethod(
        this,
        [this, weak] {
            if (const auto alive = weak.lock(); alive && *alive)
                releaseIfUnused(**alive);
        },
        Qt::QueuedConnection);
}

void ProviderContainer::dispose(ElementBase& element)
{
    const ProviderId id = element.id();
    const auto keep = elements_.value(id);
    if (!keep)
        return;
    element.runDisposers();
    element.teardown();
    const auto sources = element.sources_;
    element.sources_.clear();
    elements_.remove(id);
    for (ElementBase* source : sources) {
        std::erase(source->dependents_, &element);
        releaseIfUnused(*source);
    }
}

} // namespace ravelin::state
