#include "providers/pricing/advent_sets_notifier.h"

#include "platform/crash_log.h"
#include "platform/document_store/write_batch.h"
#include "platform/error.h"
#include "providers/pricing/pricing_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/pricing/firestore_advent_repository.h"
#include "state/provider_container.h"

#include <QPointer>

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<AdventSetsNotifier> adventSetsProvider(QStringLiteral("adventSetsProvider"));

namespace {

void reportUnreadable(const QList<repository::UnreadableDocument>& unreadable)
{
    for (const auto& document : unreadable) {
        if (document.changed)
            platform::CrashLog::breadcrumb(
                QStringLiteral("advent_sets: the set %1 is left out: %2").arg(document.id, document.message));
    }
}

bool anotherWriteCameFirst(const platform::WritePreconditionError& e)
{
    return e.reason() == platform::WritePreconditionError::Reason::Changed
        || e.reason() == platform::WritePreconditionError::Reason::AlreadyExists;
}

} // namespace

QList<AdventSet> AdventSetsNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    if (ref.watch(listenerStoreIdProvider).isEmpty())
        return {};
    const auto repository = ref.watch(adventRepositoryProvider);
    QPointer self(this);
    auto registration = std::make_shared<platform::ListenerRegistration>(repository->watch(
        [self](repository::ReadableList<AdventSet> list) {
            reportUnreadable(list.unreadable);
            if (!self)
                return;
            std::stable_sort(list.records.begin(), list.records.end(),
                [](const AdventSet& a, const AdventSet& b) { return a.createdAt > b.createdAt; });
            self->setState(std::move(list.records));
        },
        [](const QString& message) {
            platform::CrashLog::breadcrumb(QStringLiteral("advent_sets stream error: ") + message);
        }));
    ref.onDispose([registration] { registration->remove(); });
    return {};
}

QCoro::Task<> AdventSetsNotifier::save(AdventSet set)
{
    const auto repository = container_->read(adventRepositoryProvider);
    co_await repository->upsert(std::move(set));
}

QCoro::Task<> AdventSetsNotifier::remove(QString setId)
{
    const auto repository = container_->read(adventRepositoryProvider);
    co_await repository->remove(std::move(setId));
}

QCoro::Task<AdventSet> AdventSetsNotifier::saveEdits(
    QString setId, std::function<void(AdventSet&)> edit, std::optional<QString> savedBy)
{
    const auto repository = container_->read(adventRepositoryProvider);
    for (int attempt = 1;; ++attempt) {
        const FirestoreAdventRepository::StoredSet stored = co_await repository->getSet(setId);
        if (!stored.set)
            throw Error(kSetGoneMessage);
        AdventSet next = *stored.set;
        edit(next);
        next.id = stored.set->id;
        next.status = stored.set->status;
        next.committedAt = stored.set->committedAt;
        next.costing = stored.set->costing;
        next.commitProgress = stored.set->commitProgress;
        if (savedBy)
            next.savedBy = savedBy;
        try {
            co_await repository->replaceIfUnchanged(next, stored.updateTime);
            co_return next;
        } catch (const platform::WritePreconditionError& e) {
            if (!anotherWriteCameFirst(e) || attempt >= kEditAttempts)
                throw;
        }
    }
}

QList<AdventSet> AdventSetsNotifier::otherSetsUsing(const QString& variantId, const QString& setId) const
{
    QList<AdventSet> others;
    for (const AdventSet& set : state()) {
        if (set.id != setId && set.status != AdventSetStatus::committed && set.holdsVariant(variantId))
            others.append(set);
    }
    return others;
}

} // namespace ravelin
