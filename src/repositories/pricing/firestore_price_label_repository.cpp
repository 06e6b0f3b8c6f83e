/*
 * Keeps a queue of label changes in one collection. The live list and the one-off read share
 * listQuery, so both ask for the same order. The bulk writes make one self-contained builder per
 * entry and pass them to commitBatches, while acknowledge commits its single update itself.
 * batchCreate replaces whole documents; acknowledging and activating touch only named fields and
 * need the document to exist.
 */
#include "repositories/pricing/firestore_price_label_repository.h"

#include "models/stored_fields.h"

namespace ravelin {

// Firestore leaves a document without the ordered field out of the result, so a record must carry
// changedAt to be listed.
platform::Query FirestorePriceLabelRepository::listQuery() const
{
    platform::Query query(collection(kCollection));
    query.orderBy(PriceLabelChange::kChangedAt, platform::Query::Direction::Descending);
    return query;
}

QList<RepositoryQuery> FirestorePriceLabelRepository::queries() const
{
    return {{QStringLiteral("price labels"), listQuery()}};
}

platform::ListenerRegistration FirestorePriceLabelRepository::watchAll(
    std::function<void(repository::ReadableList<PriceLabelChange>)> onList,
    platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenReadable<PriceLabelChange>(store(), listQuery(), std::move(onList), std::move(onError));
}

QCoro::Task<repository::ReadableList<PriceLabelChange>> FirestorePriceLabelRepository::getAll() const
{
    return repository::readReadable<PriceLabelChange>(storeHandle(), listQuery());
}

// Status and time are built in one place so that the single and the bulk acknowledgement write the
// same two fields together.
QVariantMap FirestorePriceLabelRepository::acknowledgement(const QDateTime& now)
{
    return {{PriceLabelChange::kLabelStatus,
                stored::enumName(PriceLabelStatus::acknowledged, kPriceLabelStatusNames)},
        {PriceLabelChange::kLabelAcknowledgedAt, stored::isoText(now)}};
}

QCoro::Task<> FirestorePriceLabelRepository::batchCreate(QList<PriceLabelChange> changes) const
{
    if (changes.isEmpty())
        co_return;
    QList<platform::WriteBuilder> builders;
    builders.reserve(changes.size());
    for (const PriceLabelChange& change : changes) {
        // The builder owns its path and data, since it runs only after the loop has ended.
        builders.append([path = document(kCollection, change.id), data = change.toMap()](platform::WriteBatch& batch) {
            batch.set(path, data);
        });
    }
    co_await commitBatches(std::move(builders));
}

QCoro::Task<> FirestorePriceLabelRepository::acknowledge(QString id, QDateTime now) const
{
    // The local handle keeps the store alive across the suspension at the commit.
    const auto documents = storeForWrite();
    platform::WriteBatch batch;
    batch.update(document(kCollection, id), acknowledgement(now));
    co_await documents->commit(std::move(batch));
}

QCoro::Task<> FirestorePriceLabelRepository::acknowledgeBulk(QStringList ids, QDateTime now) const
{
    if (ids.isEmpty())
        co_return;
    QList<platform::WriteBuilder> builders;
    builders.reserve(ids.size());
    for (const QString& id : ids) {
        // Every id gets the same `now`, so one bulk call leaves one acknowledgement time even when
        // it spans several chunks.
        builders.append([path = document(kCollection, id), data = acknowledgement(now)](platform::WriteBatch& batch) {
            batch.update(path, data);
        });
    }
    co_await commitBatches(std::move(builders));
}

QCoro::Task<> FirestorePriceLabelRepository::batchActivate(QList<Activation> activations) const
{
    if (activations.isEmpty())
        co_return;
    QList<platform::WriteBuilder> builders;
    builders.reserve(activations.size());
    for (const Activation& activation : activations) {
        // An activation at 4.5 writes the new-product flag as false, the new price as 4.5 and the
        // digital confirmation as true. As this is an update, an entry whose document is gone
        // fails its chunk.
        const QVariantMap fields{{PriceLabelChange::kIsNewProduct, false},
            {PriceLabelChange::kNewPrice, activation.newPrice}, {PriceLabelChange::kDigitalConfirmed, true}};
        builders.append([path = document(kCollection, activation.id), fields](platform::WriteBatch& batch) {
            batch.update(path, fields);
        });
    }
    co_await commitBatches(std::move(builders));
}

QCoro::Task<> FirestorePriceLabelRepository::deleteBatch(QStringList ids) const
{
    if (ids.isEmpty())
        co_return;
    QList<platform::WriteBuilder> builders;
    builders.reserve(ids.size());
    // No version or existence is required here; Firestore accepts the delete of a missing
    // document, so an id already gone does not fail its chunk as it would in the updates above.
    for (const QString& id : ids)
        builders.append([path = document(kCollection, id)](platform::WriteBatch& batch) { batch.remove(path); });
    co_await commitBatches(std::move(builders));
}

} // namespace ravelin
