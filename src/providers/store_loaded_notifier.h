#pragma once

#include "platform/detached_task.h"
#include "state/provider_container.h"

#include <QPointer>

#include <memory>

namespace ravelin {

// Base of the shared lists and settings that are loaded once per build: the state is
// the initial value at once, then the result of one load of the repository, started
// only while the watched store id is set. A rebuild (a new store, sign-in or sign-out,
// the full data sync) starts again from the initial value; a load overtaken by a
// rebuild, by a disposal or by supersedeLoad() is dropped. A failed load leaves the
// state as it is and is written to the crash log under the load's source.
template <typename S, typename Repository>
class StoreLoadedNotifier : public state::Notifier<S> {
public:
    S build(state::Ref& ref) final
    {
        ++generation_;
        loaded_ = false;
        ref.onDispose([this] { ++generation_; });
        container_ = &ref.container();
        storeId_ = ref.watch(storeIdSource_);
        repository_ = ref.watch(repositorySource_);
        return initial();
    }

protected:
    using RepositoryProvider = state::Provider<std::shared_ptr<Repository>>;

    StoreLoadedNotifier(
        const state::Provider<QString>& storeIdSource, const RepositoryProvider& repositorySource, QString loadSource)
        : storeIdSource_(storeIdSource),
          repositorySource_(repositorySource),
          loadSource_(std::move(loadSource))
    {
    }

    virtual S initial() const { return S(); }
    virtual QCoro::Task<S> load(const Repository& repository) const = 0;
    // What the state becomes when the load lands: what it read, unless the notifier lays
    // the changes it made meanwhile (the state at that moment) over it.
    virtual S loaded(S read) const { return read; }
    // Makes the landing load's value the state: loaded(value). A notifier whose load reads
    // only what changed may edit the state where it lies instead (editState), so that a
    // state nothing else holds is not copied.
    virtual void land(S value) { this->setState(loaded(std::move(value))); }

    // The container the notifier lives in, for work that reaches other holders.
    state::ProviderContainer& container() const { return *container_; }
    // The repository and store id of the current build.
    const std::shared_ptr<Repository>& repository() const { return repository_; }
    const QString& storeId() const { return storeId_; }
    // Drops a load still under way, so that it cannot overwrite a state set since.
    void supersedeLoad() { ++generation_; }
    // Whether a load of this build has landed.
    bool hasLoaded() const { return loaded_; }
    // Loads now unless a load of this build has landed, for work that must start from
    // what the store holds (a restart's first moments included). Failures reach the
    // caller.
    QCoro::Task<> ensureLoaded()
    {
        if (!loaded_)
            co_await loadAgain();
    }
    // Loads again now and makes the result the state, unless a rebuild or a later load
    // overtook it; without a store id nothing is loaded. Failures reach the caller.
    QCoro::Task<> loadAgain()
    {
        if (storeId_.isEmpty())
            co_return;
        const int generation = ++generation_;
        QPointer<StoreLoadedNotifier> self(this);
        const std::shared_ptr<Repository> repository = repository_;
        S value = co_await load(*repository);
        if (self && self->generation_ == generation)
            self->landLoad(std::move(value));
    }

private:
    void didBuild(state::Ref&) final
    {
        if (storeId_.isEmpty())
            return;
        platform::startDetached(
            apply(QPointer<StoreLoadedNotifier>(this), generation_, repository_, load(*repository_)), loadSource_);
    }

    // Holds the repository until its load is done, even when a rebuild replaced it.
    static QCoro::Task<> apply(QPointer<StoreLoadedNotifier> self, int generation,
        [[maybe_unused]] std::shared_ptr<Repository> repository, QCoro::Task<S> task)
    {
        S value = co_await std::move(task);
        if (self && self->generation_ == generation)
            self->landLoad(std::move(value));
    }

    void landLoad(S value)
    {
        loaded_ = true;
        land(std::move(value));
    }

    const state::Provider<QString>& storeIdSource_;
    const RepositoryProvider& repositorySource_;
    QString loadSource_;
    state::ProviderContainer* container_ = nullptr;
    QString storeId_;
    std::shared_ptr<Repository> repository_;
    int generation_ = 0;
    bool loaded_ = false;
};

} // namespace ravelin
