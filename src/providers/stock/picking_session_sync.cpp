/*
 * Keeps the picked figures of the transfer state and the shared restock session in step. Outwards,
 * edited() notes the variant and starts a timer, whose end runs saveNow(); that filters the
 * figures down to the own edits and starts savePickedFigures(), a read, patch and conditional
 * write that is repeated on conflict. Inwards, the session watch calls take(), which merges remote
 * figures into the transfer state and counts those picked elsewhere. Both directions depend on the
 * set of own edits: it chooses what is written and what remote data may not replace.
 */
#include "providers/stock/picking_session_sync.h"

#include "models/stock/restock_session.h"
#include "platform/document_store/document_store.h"
#include "platform/error.h"
#include "providers/background_failures.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/transfer_provider.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "state/provider_container.h"

namespace ravelin {

namespace {

// Each try reads the session afresh, and there is no pause between tries.
constexpr int kSaveTries = 5;

// The entries of the lines picked here name this device, so that a picking list opened
// here again tells them from another device's.
void markPickedHere(QVariantMap& session, const restock::PickedFigureMap& local, const QString& deviceId)
{
    // The list and its entries are copies, so a changed entry is put back into the list and the
    // list back into the session; otherwise the mark would be lost.
    QVariantList items = RestockSession::items(session);
    for (QVariant& value : items) {
        QVariantMap entry = value.toMap();
        if (local.contains(entry.value(RestockSession::kVariantId).toString())) {
            entry.insert(RestockSession::kPickedByDeviceId, deviceId);
            value = entry;
        }
    }
    session.insert(RestockSession::kItems, items);
}

// The lines whose stored figures this device picked.
QSet<QString> pickedBy(const QVariantMap& session, const QString& deviceId)
{
    QSet<QString> variants;
    for (const QVariant& value : RestockSession::items(session)) {
        const QVariantMap entry = value.toMap();
        if (entry.value(RestockSession::kPickedByDeviceId).toString() == deviceId)
            variants.insert(entry.value(RestockSession::kVariantId).toString());
    }
    return variants;
}

// Holds copies and a shared repository and never touches the sync object, so a save started by the
// destructor can still finish.
QCoro::Task<> savePickedFigures(std::shared_ptr<FirestoreRestockRepository> repository, restock::PickedFigureMap local,
    QString savedAt, std::optional<QString> savedBy, QString deviceId)
{
    for (int attempt = 1; attempt <= kSaveTries; ++attempt) {
        const std::optional<FirestoreRestockRepository::VersionedSession> read = co_await repository->getVersionedSession();
        if (!read)
            co_return;
        std::optional<QVariantMap> patched = restock::patchedSession(read->data, local, savedAt, savedBy);
        // No patched session means there is nothing to write, and the save ends without an error.
        if (!patched)
            co_return;
        // Done on the patched copy before the write, so figures and device mark arrive in one
        // document.
        markPickedHere(*patched, local, deviceId);
        try {
            // The update time of the read is the condition: a session changed since then refuses
            // the write. Errors other than that refusal are not caught and end the save at once.
            co_await repository->replaceSessionIfUnchanged(std::move(*patched), read->updateTime);
            co_return;
        } catch (const platform::WritePreconditionError&) {
            // Another device wrote in between: patch its version.
        }
    }
    throw Error(QStringLiteral("other devices kept changing the restock list; the figures stay on this screen and the next "
                               "edit saves them again"));
}

} // namespace

PickingSessionSync::PickingSessionSync(state::ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container), repository_(container.read(restockRepositoryProvider))
{
    timer_.setSingleShot(true);
    timer_.setInterval(kSaveDelayMs);
    connect(&timer_, &QTimer::timeout, this, &PickingSessionSync::saveNow);
    // Both callbacks use this object, so the registration must not outlive it; the destructor
    // drops it first.
    watch_ = std::make_unique<platform::ListenerRegistration>(repository_->watchSession(
        [this](std::optional<QVariantMap> session) { take(session); },
        [this](const QString& message) {
            container_.notifier(backgroundFailuresProvider)
                .report(QStringLiteral("Picking figures from other devices are not being followed: ") + message);
        }));
}

PickingSessionSync::~PickingSessionSync()
{
    // Stops remote figures from coming in before the last save collects the local ones.
    watch_.reset();
    flush();
}

void PickingSessionSync::flush()
{
    if (!timer_.isActive())
        return;
    timer_.stop();
    saveNow();
}

void PickingSessionSync::edited(const QString& variantId)
{
    // Entries are never taken out, so a line edited once stays this device's for the life of the
    // sync.
    ownEdits_.insert(variantId);
    // Starting a running timer begins the delay again: edits at 0, 500 and 1000 ms lead to one
    // save at 1900 ms.
    timer_.start();
}

void PickingSessionSync::dismissRemoteChanges()
{
    remoteChanges_ = 0;
    emit remoteChangeCountChanged(0);
}

void PickingSessionSync::saveNow()
{
    // Only the lines edited here: another device's figures, taken or not yet seen, are
    // that device's to write, so a save never puts older figures back over them.
    restock::PickedFigureMap local = restock::localPickedFigures(container_.notifier(transferProvider).state().items);
    // erase() already returns the next position, so only the branch that keeps an entry steps on.
    for (auto it = local.begin(); it != local.end();) {
        if (ownEdits_.contains(it.key()))
            ++it;
        else
            it = local.erase(it);
    }
    const std::optional<AppUser>& user = container_.notifier(currentAppUserProvider).state();
    const QString savedAt = container_.read(clockProvider)().toString(Qt::ISODateWithMs);
    startReportedWrite(container_,
        savePickedFigures(repository_, local, savedAt, user ? std::optional<QString>(user->name) : std::nullopt,
            container_.read(deviceIdProvider)),
        QStringLiteral("The picking figures could not be saved"), QStringLiteral("picking figures save"));
}

void PickingSessionSync::take(const std::optional<QVariantMap>& session)
{
    if (!session)
        return;
    TransferNotifier& transfer = container_.notifier(transferProvider);
    const QList<TransferItem> items = transfer.state().items;
    QHash<QString, qsizetype> positions;
    // If a variant stands on two lines, the later position replaces the earlier one, and a remote
    // figure goes to that line.
    for (qsizetype i = 0; i < items.size(); ++i)
        positions.insert(items[i].variant.id, i);
    const QSet<QString> taken = restock::mergeRemotePickedFigures(
        [&](const QString& variantId, const restock::PickedFigures& figures) {
            transfer.updateItem(positions.value(variantId), figures.quantity, figures.foundStock);
        },
        restock::localPickedFigures(items), ownEdits_, restock::remotePickedFigures(RestockSession::items(*session)));
    // Figures this device picked itself (a picking list opened again) are taken, but
    // not announced as another device's.
    const QSet<QString> own = pickedBy(*session, container_.read(deviceIdProvider));
    // With A, B and C taken and B marked as picked here, two are counted; an earlier count of 1
    // becomes 3.
    int fromElsewhere = 0;
    for (const QString& variant : taken)
        fromElsewhere += own.contains(variant) ? 0 : 1;
    // A merge that brought nothing from elsewhere leaves the count alone and emits no signal.
    if (fromElsewhere == 0)
        return;
    remoteChanges_ += fromElsewhere;
    emit remoteChangeCountChanged(remoteChanges_);
}

} // namespace ravelin
