#pragma once

#include "models/stock/spot_check_config.h"
#include "models/stock/stock_take_items.h"
#include "models/stock/stock_take_session.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <functional>
#include <optional>
#include <utility>

namespace ravelin {

// Counting sessions with their items, and the daily spot-check settings.
//
// Several devices count one session at once and see each other's item writes through
// the live item list, seconds later. So that no device's count overwrites another's,
// every write names only the fields its change makes: a count added on is a server-side
// increment, a count set outright sets only the count fields, and the session record is
// never written whole after it is made (counting writes only its counter and this
// device's label; applying and closing write the outcome).
class FirestoreStockTakeRepository : public FirestoreRepository {
public:
    static inline const QString kSessions = QStringLiteral("stock_takes");
    static inline const QString kItems = QStringLiteral("items");
    static inline const QString kConfig = QStringLiteral("config");
    static inline const QString kSpotCheck = QStringLiteral("spotCheck");
    // A label claim tries this often to be the only device to take its letter.
    static constexpr int kClaimAttempts = 5;

    FirestoreStockTakeRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // --- Sessions ---
    // Every session, newest startedAt first.
    QCoro::Task<QList<StockTakeSession>> getSessions() const;
    // None when the session is not stored.
    QCoro::Task<std::optional<StockTakeSession>> getSession(QString sessionId) const;
    // The sessions in progress at the location, in no particular order.
    QCoro::Task<QList<StockTakeSession>> activeSessionsAtLocation(QString locationId) const;
    // Writes the items and then the session record, create-only (a stored session of
    // that id fails it with WritePreconditionError, AlreadyExists), so that no device
    // can join a session whose items are not all there. Up to 499 items go in one
    // batch with the record; more are written first in chunks, and removed again when
    // a later chunk or the record fails.
    QCoro::Task<> createSession(StockTakeSession session, QList<StockTakeItem> items) const;
    // The items in chunks of 500, then the record.
    QCoro::Task<> deleteSession(QString sessionId) const;
    // Counting: the session's counter of items not pending.
    QCoro::Task<> recordCounting(QString sessionId, qint64 countedItemCount) const;
    // Counting by a device that has no label yet: reads the session afresh and stores
    // the device's label, the stored one when it has one, else the next letter ("A" +
    // the number of labels), written only while the session is as read; gives it.
    QCoro::Task<QString> claimDeviceLabel(QString sessionId, QString deviceId, qint64 countedItemCount) const;
    // Applying and closing: status, the item counters, the summary and completedAt
    // (each of the last two only when the session has it).
    QCoro::Task<> recordOutcome(StockTakeSession session) const;
    QCoro::Task<> setTotalItemCount(QString sessionId, qint64 totalItemCount) const;

    // --- Items ---
    QCoro::Task<QList<StockTakeItem>> getItems(QString sessionId) const;
    platform::ListenerRegistration watchItems(QString sessionId, std::function<void(const StockTakeItems&)> onItems,
        platform::DocumentStore::ErrorCallback onError) const;
    // Writes each item whole, in chunks of 500; nothing for none.
    QCoro::Task<> createItems(QString sessionId, QList<StockTakeItem> items) const;
    // The count set outright: count, status, countedByDevice and updatedAt, and, when the
    // item given has a countedAt, that time only where the stored item has none.
    QCoro::Task<> writeCount(QString sessionId, StockTakeItem item) const;
    // Units added to the stored count (negative to take off, never below none), with the item's status,
    // countedByDevice and updatedAt, and countedAt as writeCount writes it.
    QCoro::Task<> addToCount(QString sessionId, StockTakeItem item, qint64 units) const;
    // Skipped: status, countedByDevice and updatedAt; the stored count stays.
    QCoro::Task<> writeSkipped(QString sessionId, StockTakeItem item) const;
    // Takes units off the stored count (an undo takes 1, a put-back what this device
    // counted). When no more than that is stored, the item is written as `emptied` (its
    // status, count, count time, device and correction fields), only while it is as
    // read: a count another device adds meanwhile stands, less the units.
    QCoro::Task<> takeBack(QString sessionId, StockTakeItem emptied, qint64 units) const;
    // Creates the item, create-only, and raises the session's totalItemCount by one in
    // the same batch; false (and nothing written) when the item is already stored.
    QCoro::Task<bool> addCycleCountItem(QString sessionId, StockTakeItem item) const;
    // correctionApplied, correctionAppliedAt and updatedAt of each item, in chunks of
    // 500 committed one after another.
    QCoro::Task<> markApplied(QString sessionId, QList<StockTakeItem> items) const;

    // --- Spot-check settings ---
    // The defaults when the store has no spot-check document.
    QCoro::Task<SpotCheckConfig> getSpotCheckConfig() const;
    // Merges these fields (plain values or array transforms) into the spot-check
    // document, so that what other devices changed in its other fields stays.
    QCoro::Task<> mergeSpotCheck(QVariantMap fields) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query sessionsQuery() const;
    platform::Query activeAtLocationQuery(const QString& locationId) const;
    platform::Query itemsQuery(const QString& sessionId) const;
    QString sessionPath(const QString& sessionId) const { return document(kSessions, sessionId); }
    QString itemsPath(const QString& sessionId) const;
    QString itemPath(const QString& sessionId, const QString& variantId) const;
    QCoro::Task<> updateItem(QString sessionId, StockTakeItem item, QVariantMap fields) const;
    // A count's fields; `takesOff`, the units a count takes off, if any.
    QCoro::Task<> writeCounting(QString sessionId, StockTakeItem item, QVariantMap fields, qint64 takesOff = 0) const;
    // The fields to write for the item as stored, and whether they hold only while it is
    // as read.
    using ItemUpdate = std::function<std::pair<QVariantMap, bool>(const StockTakeItem& stored)>;
    // Reads the item and writes what the update gives for it (stamped with this change),
    // again after another device's write when it holds only as read; fails when the item
    // is no longer stored.
    QCoro::Task<> updateAsStored(QString sessionId, StockTakeItem item, ItemUpdate update) const;
};

} // namespace ravelin
