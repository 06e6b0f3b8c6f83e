#pragma once

#include "models/pricing/price_label_change.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"
#include "repositories/record_reads.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>

namespace ravelin {

// The queue of shelf labels to change after a price change: "price_label_changes",
// one record per document under its id, listed newest first.
class FirestorePriceLabelRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("price_label_changes");

    // A new-product entry's price once its product is active.
    struct Activation {
        QString id;
        double newPrice = 0;
    };

    FirestorePriceLabelRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The whole queue after every change, ordered by changedAt newest first. A document
    // that cannot be read is left out of the list and named in it, so one bad document
    // does not hide the rest; a failed query goes to onError.
    platform::ListenerRegistration watchAll(std::function<void(repository::ReadableList<PriceLabelChange>)> onList,
        platform::DocumentStore::ErrorCallback onError) const;
    // The same list read once.
    QCoro::Task<repository::ReadableList<PriceLabelChange>> getAll() const;

    // The batched writes below go in chunks of 500, each committed before the next; an
    // empty list writes nothing.
    // Writes each record whole at its id, replacing what was there.
    QCoro::Task<> batchCreate(QList<PriceLabelChange> changes) const;
    // Marks one entry acknowledged at `now`; fails when its document is gone.
    QCoro::Task<> acknowledge(QString id, QDateTime now) const;
    // The same for each id; an id whose document is gone fails its chunk
    // (platform::WritePreconditionError, NotFound), and chunks before it stay committed.
    QCoro::Task<> acknowledgeBulk(QStringList ids, QDateTime now) const;
    // Each entry becomes an ordinary confirmed price change at its price; its status,
    // old price and time are left alone.
    QCoro::Task<> batchActivate(QList<Activation> activations) const;
    QCoro::Task<> deleteBatch(QStringList ids) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query listQuery() const;
    static QVariantMap acknowledgement(const QDateTime& now);
};

} // namespace ravelin
