#pragma once

#include "state/provider.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace ravelin::state {

class ProviderContainer;
class Ref;

// The container's record of one provider's current value: its dependency edges,
// freshness and disposers. Typed subclasses hold the value and the listeners.
class ElementBase {
public:
    // Clean: up to date. Check: a source further up may have changed. Dirty: a direct
    // source changed (or it was invalidated) and it must be rebuilt before it is read.
    enum class Freshness { Clean, Check, Dirty };

    ElementBase(ProviderContainer& container, ProviderId id, QString name, Lifetime lifetime);
    virtual ~ElementBase();
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    ProviderContainer& container() const { return container_; }
    const ProviderId& id() const { return id_; }
    const QString& name() const { return name_; }
    Lifetime lifetime() const { return lifetime_; }
    Ref& ref() { return *ref_; }

    virtual bool hasListeners() const = 0;
    virtual void removeListener(quint64 id) = 0;
    bool isActive() const { return hasListeners() || !dependents_.empty(); }

    // A token that outlives the element and reads null once it is gone, for
    // asynchronous work that must not touch a disposed element.
    std::weak_ptr<ElementBase*> weakSelf() const { return self_; }

    void addDisposer(std::function<void()> fn) { disposers_.push_back(std::move(fn)); }
    bool hasDisposers() const { return !disposers_.empty(); }
    void runDisposers();

protected:
    friend class ProviderContainer;
    friend class Ref;

    // Runs the factory (first build or rebuild) and publishes the value.
    virtual void build() = 0;
    // Called before the element is deleted; the typed part releases what it owns.
    virtual void teardown() {}

    bool isBuilding() const { return building_; }

private:
    ProviderContainer& container_;
    ProviderId id_;
    QString name_;
    Lifetime lifetime_;
    std::unique_ptr<Ref> ref_;
    std::shared_ptr<ElementBase*> self_;

    Freshness freshness_ = Freshness::Dirty;
    bool building_ = false;
    quint64 order_ = 0;
    std::vector<ElementBase*> sources_;
    std::vector<ElementBase*> newSources_;
    std::vector<ElementBase*> dependents_;
    std::vector<std::function<void()>> disposers_;
};

} // namespace ravelin::state
