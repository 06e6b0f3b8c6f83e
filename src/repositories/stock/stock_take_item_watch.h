#pragma once

#include "models/stock/stock_take_items.h"
#include "platform/document_store/document_store.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin {

// The live item list of one session, read whole once and then only as it changes:
// every item write stamps the server's time (StockTakeItemWatch::kChangedAt), and the
// watch follows the items changed since the newest stamp it has seen, applying them to
// the list it holds. On the cloud a listener runs its query again at every poll, so
// following the whole list would read every item each time.
//
// The list is delivered at once and again after every change of an item, in the
// store's order (by document id); an item that cannot be read, or a failed query, ends
// the watch with an error. A snapshot of many changed items (a long write of a session)
// is read on the thread pool; the snapshots are taken in the order they came, each onto
// the list the one before it left, so a later one is never shown before an earlier.
class StockTakeItemWatch : public std::enable_shared_from_this<StockTakeItemWatch> {
public:
    static inline const QString kChangedAt = QStringLiteral("serverUpdatedAt");
    // A query following more changed items than this is started again from the newest,
    // when that leaves more than this many out: the items of one write share its stamp,
    // so a query started again after a large write follows them all again.
    static constexpr qsizetype kFollowedAtMost = 64;
    // A snapshot of more changed items than this is read on the thread pool.
    static constexpr qsizetype kReadInPlaceAtMost = 64;

    using OnItems = std::function<void(const StockTakeItems&)>;

    static platform::ListenerRegistration start(std::shared_ptr<platform::DocumentStore> store, QString itemsCollection,
        OnItems onItems, platform::DocumentStore::ErrorCallback onError);

    StockTakeItemWatch(std::shared_ptr<platform::DocumentStore> store, QString itemsCollection, OnItems onItems,
        platform::DocumentStore::ErrorCallback onError);

private:
    void followFrom(QDateTime newest);
    // Replaces the listener with one of the query.
    void listen(platform::Query query, void (StockTakeItemWatch::*onSnapshot)(const platform::QuerySnapshot&));
    // Reads the whole list, takes it in and starts following its changes.
    static QCoro::Task<> takeWholeList(std::weak_ptr<StockTakeItemWatch> weak);
    void onChanged(const platform::QuerySnapshot& snapshot);
    // The changes of one snapshot still to be taken into the list, with the documents the
    // query it replaced showed last (the items still as they were are held already).
    struct Changes {
        QList<platform::DocumentChange> changes;
        QList<platform::DocumentSnapshot> shownBefore;
    };
    // The list once the changes are taken into it; none when they change nothing. Throws
    // when an item cannot be read.
    static std::optional<StockTakeItems> withChanges(const StockTakeItems& held, const Changes& changes);
    void take(std::optional<StockTakeItems> next);
    // Takes the waiting changes in turn, reading them on the thread pool.
    static QCoro::Task<> takeWaiting(std::weak_ptr<StockTakeItemWatch> weak);
    // The later of the newest stamp and the document's.
    static QDateTime newerStamp(const QDateTime& newest, const QVariantMap& data);
    // How many of the followed items a query started again from the newest stamp would
    // leave out.
    qsizetype leftOutFromNewest(const platform::QuerySnapshot& snapshot) const;
    void fail(const QString& message);
    void stop();

    std::shared_ptr<platform::DocumentStore> store_;
    QString collection_;
    OnItems onItems_;
    platform::DocumentStore::ErrorCallback onError_;
    platform::ListenerRegistration listener_;
    StockTakeItems held_;
    // The documents the running follow query showed last, and those of the one it
    // replaced until the new one's first snapshot: that snapshot lists again the items
    // still as they were, which are held already.
    QList<platform::DocumentSnapshot> followed_;
    QList<platform::DocumentSnapshot> replaced_;
    QDateTime newest_;
    // Changes that came while others were being read, in the order they came.
    QList<Changes> waiting_;
    bool reading_ = false;
    bool stopped_ = false;
};

} // namespace ravelin
