#pragma once

#include "platform/crash_log.h"
#include "platform/document_store/document_store.h"
#include "providers/auth_provider.h"
#include "providers/store_id_provider.h"
#include "state/provider_container.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

namespace ravelin {

// Base of the shared lists kept live from the store while signed in: the state starts
// empty and every list the repository's live query delivers replaces it. Signing out
// stops the query at once, even before anything reads the list again; signing in or a
// new store starts again from the empty list. An error of the query leaves the list as
// it is; it goes to the crash log and the query ends.
template <typename T, typename Repository>
class StoreLiveListNotifier : public state::Notifier<QList<T>> {
public:
    using Items = QList<T>;

    Items build(state::Ref& ref) final
    {
        // The sign-in state is watched directly too: its change marks this list at once,
        // which ends the query even when nothing reads the store id in between.
        ref.watch(authNotifierProvider);
        container_ = &ref.container();
        repository_.reset();
        live_.reset();
        if (ref.watch(listenerStoreIdProvider).isEmpty())
            return {};
        const auto repository = ref.watch(repositorySource_);
        repository_ = repository;
        const auto live = std::make_shared<Live>();
        live_ = live;
        QPointer<StoreLiveListNotifier> self(this);
        auto registration = std::make_shared<platform::ListenerRegistration>(watch(
            *repository,
            [self, live](Items items) {
                live->delivered = true;
                if (self)
                    self->setState(self->arrange(std::move(items)));
            },
            [self, live](const QString& message) {
                live->ended = true;
                if (self)
                    self->reportError(message);
            }));
        ref.onDispose([self, registration] {
            registration->remove();
            if (self)
                self->repository_.reset();
        });
        return {};
    }

    // Whether the list is the store's as its live query keeps it: the query has delivered
    // since the list was last built and has not ended.
    bool isLive() const { return live_ && live_->delivered && !live_->ended; }

protected:
    using RepositoryProvider = state::Provider<std::shared_ptr<Repository>>;

    explicit StoreLiveListNotifier(const RepositoryProvider& repositorySource) : repositorySource_(repositorySource) {}

    virtual platform::ListenerRegistration watch(const Repository& repository, std::function<void(Items)> onItems,
        platform::DocumentStore::ErrorCallback onError) const = 0;
    // The order the state keeps; the store's by default.
    virtual Items arrange(Items items) const { return items; }
    virtual void reportError(const QString& message) const = 0;

    // The repository of the current build; none while signed out.
    const std::shared_ptr<Repository>& repository() const { return repository_; }
    // The container the list was built in, for operations that read other providers.
    state::ProviderContainer& container() const { return *container_; }

private:
    struct Live {
        bool delivered = false;
        bool ended = false;
    };

    const RepositoryProvider& repositorySource_;
    state::ProviderContainer* container_ = nullptr;
    std::shared_ptr<Repository> repository_;
    std::shared_ptr<Live> live_;
};

} // namespace ravelin
