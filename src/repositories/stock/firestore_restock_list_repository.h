#pragma once

#include "models/stock/restock_item.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>

namespace ravelin {

// The supplier restock list, one document per variant and supplier (id = the line's
// stable id). Several devices change it at once and see each other's writes only
// through the live list, so no write puts back what this device last saw of a line:
// a line that exists is changed field by field, under the update time read just
// before, and a write whose line changed meanwhile is worked out again (five tries).
class FirestoreRestockListRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("restock_list");
    static constexpr int kTries = 5;

    FirestoreRestockListRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Every line again after every change. A document that cannot be read is left out,
    // so that it does not hide the others, and is reported through onUnreadable (its id
    // and why) when it first appears or changes; onError ends the listener.
    platform::ListenerRegistration watch(std::function<void(QList<RestockItem>)> onLines,
        std::function<void(const QString& id, const QString& message)> onUnreadable,
        platform::DocumentStore::ErrorCallback onError) const;

    // Adds the line, or refreshes the stored one: a line not stored yet is written
    // whole; a stored one gets only the `refreshed` fields of the line and, unless its
    // quantity was set by hand (`qtyEdited` as stored), the line's suggestion as its
    // quantity. A stored line that cannot be read is replaced whole.
    QCoro::Task<> upsert(RestockItem line, QStringList refreshed) const;
    // The same for many lines, in chunks of 500 committed one after another; nothing
    // for an empty list. A chunk whose lines changed meanwhile is worked out again. A
    // line whose id is in refreshOnly is a refresh of a line read before: gone from the
    // store by the time of the write (moved or removed on another device), it is left
    // out rather than written back whole.
    QCoro::Task<> bulkUpsert(QList<RestockItem> lines, QStringList refreshed, QSet<QString> refreshOnly = {}) const;
    // Sets a line's quantity, marked as set by hand unless it is the stored suggestion;
    // gives the line as stored after it. A line moved to another supplier meanwhile
    // (its variant's only line now) takes the quantity there; without that line the
    // call fails.
    QCoro::Task<RestockItem> setQty(QString id, QString variantId, qint64 qty) const;
    // Puts the line under its id and deletes the document of oldId in one commit. The
    // line takes what the stored old line holds now (its quantity and figures, changed
    // perhaps on another device) with the line's supplier and price; onto a line the
    // variant already has at that supplier it takes the larger quantity, marked as set
    // by hand. Gives the line as written.
    QCoro::Task<RestockItem> move(RestockItem line, QString oldId) const;
    QCoro::Task<> bulkDelete(QStringList ids) const;
    QCoro::Task<> remove(QString id) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query listQuery() const;
    platform::Query variantQuery(const QString& variantId) const;
};

} // namespace ravelin
