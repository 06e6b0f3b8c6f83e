#include "providers/work_claims.h"

#include "platform/crash_log.h"
#include "platform/document_store/write_batch.h"
#include "providers/device_providers.h"
#include "providers/kernel_settings.h"
#include "providers/operation_journal.h"
#include "providers/repository_provider.h"
#include "repositories/firestore_work_claim_repository.h"
#include "state/provider_container.h"

#include <QJsonObject>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace ravelin {

namespace {

// How often a take or an end reads the claim again after another write came between.
constexpr int kClaimAttempts = 5;
// How long a read waits while this device's own write of the claim is on its way.
constexpr std::chrono::milliseconds kPendingPause{50};

const QString kClaimKeyField = QStringLiteral("claimKey");
const QString kClaimWorkField = QStringLiteral("work");
const QString kClaimIdentityField = QStringLiteral("identity");
const QString kClaimTakenOverField = QStringLiteral("takenOverFrom");

std::shared_ptr<FirestoreWorkClaimRepository> claimRepository(state::ProviderContainer& container)
{
    return container.read(workClaimRepositoryProvider);
}

} // namespace

const state::Provider<std::shared_ptr<FirestoreWorkClaimRepository>> workClaimRepositoryProvider =
    repositoryProvider<FirestoreWorkClaimRepository>("workClaimRepositoryProvider");

WorkClaims::WorkClaims(state::ProviderContainer& container)
    : repository_(claimRepository(container))
    , deviceId_(container.read(deviceIdProvider))
    , clock_(container.read(clockProvider))
    , staleAfterSecs_(container.notifier(workClaimStaleMinutesProvider).ensureLoaded() * 60)
{
}

QCoro::Task<ClaimTaken> WorkClaims::take(WorkIdentity identity, QString operationId)
{
    // Held by the call: the claims object may go while a read is out.
    const std::shared_ptr<FirestoreWorkClaimRepository> repository = repository_;
    const QString device = deviceId_;
    const std::function<QDateTime()> clock = clock_;
    const qint64 staleAfter = staleAfterSecs_;
    const QString key = identity.key();
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
        const QDateTime now = clock();
        WorkClaim mine{identity.work, identity.text(), identity.label, device, operationId, now, now};
        const std::optional<FirestoreWorkClaimRepository::Stored> stored = co_await repository->read(key);
        if (!stored) {
            try {
                co_await repository->create(key, mine);
                co_return ClaimTaken{ClaimTaken::How::fresh, key, mine, std::nullopt};
            } catch (const platform::WritePreconditionError&) {
                // Another device made it first: read whose it is.
                continue;
            }
        }
        if (stored->updateTime.isEmpty()) {
            co_await QCoro::sleepFor(kPendingPause);
            continue;
        }
        const WorkClaim& held = stored->claim;
        if (held.isOwnedBy(device, operationId)) {
            if (held.state == WorkClaim::State::completed)
                co_return ClaimTaken{ClaimTaken::How::resumed, key, held, std::nullopt};
            WorkClaim renewed = held;
            renewed.renewedAt = now;
            renewed.state = WorkClaim::State::held;
            renewed.endedAt.reset();
            try {
                co_await repository->replace(key, renewed, stored->updateTime);
            } catch (const platform::WritePreconditionError&) {
                continue;
            }
            co_return ClaimTaken{ClaimTaken::How::resumed, key, renewed, std::nullopt};
        }
        if (held.state == WorkClaim::State::completed) {
            const QString what = held.label.isEmpty() ? identity.label : held.label;
            throw WorkClaimRefused(kDoneMessage.arg(what, held.deviceId), WorkClaimRefused::Reason::completed, held);
        }
        const bool released = held.state == WorkClaim::State::released;
        if (!released && !held.isStale(now, staleAfter))
            throw WorkClaimRefused(held.heldText(), WorkClaimRefused::Reason::heldElsewhere, held);
        const bool readFirst = !released || held.reachedStore;
        if (readFirst)
            mine.takenOverFrom = held.deviceId;
        try {
            co_await repository->replace(key, mine, stored->updateTime);
        } catch (const platform::WritePreconditionError&) {
            // Another device took it over first, or its holder went on.
            continue;
        }
        if (!readFirst)
            co_return ClaimTaken{ClaimTaken::How::fresh, key, mine, std::nullopt};
        co_return ClaimTaken{ClaimTaken::How::takenOver, key, mine, held};
    }
    throw Error(QStringLiteral("%1 kept changing on other devices while this device claimed it: try again.")
                    .arg(identity.label.isEmpty() ? QStringLiteral("The work") : identity.label));
}

QCoro::Task<> WorkClaims::complete(QString key, QString operationId)
{
    return end(std::move(key), std::move(operationId), WorkClaim::State::completed, true);
}

QCoro::Task<> WorkClaims::release(QString key, QString operationId, bool reachedStore)
{
    return end(std::move(key), std::move(operationId), WorkClaim::State::released, reachedStore);
}

QCoro::Task<std::optional<WorkClaim>> WorkClaims::read(QString key)
{
    const std::shared_ptr<FirestoreWorkClaimRepository> repository = repository_;
    const std::optional<FirestoreWorkClaimRepository::Stored> stored = co_await repository->read(std::move(key));
    co_return stored ? std::optional(stored->claim) : std::nullopt;
}

QCoro::Task<> WorkClaims::end(QString key, QString operationId, WorkClaim::State state, bool reachedStore)
{
    const std::shared_ptr<FirestoreWorkClaimRepository> repository = repository_;
    const QString device = deviceId_;
    const std::function<QDateTime()> clock = clock_;
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
        const std::optional<FirestoreWorkClaimRepository::Stored> stored = co_await repository->read(key);
        if (!stored || !stored->claim.isOwnedBy(device, operationId) || stored->claim.state == state)
            co_return;
        if (stored->updateTime.isEmpty()) {
            co_await QCoro::sleepFor(kPendingPause);
            continue;
        }
        WorkClaim ended = stored->claim;
        ended.state = state;
        ended.endedAt = clock();
        ended.renewedAt = *ended.endedAt;
        ended.reachedStore = reachedStore;
        try {
            co_await repository->replace(key, ended, stored->updateTime);
            co_return;
        } catch (const platform::WritePreconditionError&) {
            // Taken over meanwhile, or renewed by this operation's other try: read again.
        }
    }
    throw Error(QStringLiteral("The claim on this work kept changing while this device ended it."));
}

QString claimOperationOf(const OperationEntry& entry)
{
    return entry.id + QLatin1Char('@') + entry.startedAt.toUTC().toString(Qt::ISODateWithMs);
}

void recordClaim(OperationEntry& entry, const ClaimTaken& taken, const QString& role)
{
    QJsonObject produced{
        {kClaimKeyField, taken.key}, {kClaimWorkField, taken.claim.work}, {kClaimIdentityField, taken.claim.identity}};
    if (taken.previous)
        produced.insert(kClaimTakenOverField, taken.previous->deviceId);
    const QString name = role.isEmpty() ? OperationEntry::kWorkClaimStep : OperationEntry::kWorkClaimStep + u':' + role;
    entry.setStep(OperationStep{name, OperationStep::Outcome::done, std::nullopt, produced});
}

std::optional<QString> claimKeyOf(const OperationEntry& entry, const QString& role)
{
    const QString name = role.isEmpty() ? OperationEntry::kWorkClaimStep : OperationEntry::kWorkClaimStep + u':' + role;
    const QString key = entry.step(name).produced.value(kClaimKeyField).toString();
    return key.isEmpty() ? std::nullopt : std::optional(key);
}

namespace {

QStringList claimKeysOf(const OperationEntry& entry)
{
    QStringList keys;
    for (const OperationStep& step : entry.steps) {
        const QString key = step.produced.value(kClaimKeyField).toString();
        if (OperationEntry::isClaimStep(step.name) && !key.isEmpty())
            keys.append(key);
    }
    return keys;
}

} // namespace

QCoro::Task<> completeClaimsOf(state::ProviderContainer& container, OperationEntry entry)
{
    const QStringList keys = claimKeysOf(entry);
    if (keys.isEmpty())
        co_return;
    WorkClaims claims(container);
    for (const QString& key : keys)
        co_await claims.complete(key, claimOperationOf(entry));
}

QCoro::Task<> endClaimOf(state::ProviderContainer& container, OperationEntry entry)
{
    const QStringList keys = claimKeysOf(entry);
    if (keys.isEmpty() || !claimRepository(container))
        co_return;
    WorkClaims claims(container);
    const QString operation = claimOperationOf(entry);
    for (const QString& key : keys) {
        std::exception_ptr failure;
        try {
            if (entry.state == OperationEntry::State::done)
                co_await claims.complete(key, operation);
            else
                co_await claims.release(key, operation, entry.reachedOutside());
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            platform::CrashLog::record(
                QStringLiteral("The claim of %1 could not be ended: %2").arg(entry.label, errorMessage(failure)), QString(),
                QStringLiteral("work claims"));
    }
}

QCoro::Task<> endClaimOf(state::ProviderContainer& container, QString kind, QString id)
{
    const std::optional<OperationEntry> entry = container.read(operationJournalProvider)->find(kind, id);
    if (entry)
        co_await endClaimOf(container, *entry);
}

} // namespace ravelin
