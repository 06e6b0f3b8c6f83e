/*
 * Keeps one reorder draft per supplier and works out the document ids of reorder rules. A draft is
 * a map of line keys to quantities plus a save time, replaced whole at each save and read back
 * entry by entry. For a delete that must not lose a newer edit, the caller takes draftVersion
 * first and hands the result to deleteDraftAsRead, while deleteDraft asks for no version.
 */
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"

#include "models/stored_fields.h"
#include "platform/document_store/field_value.h"
#include "platform/document_store/write_batch.h"

namespace ravelin {

QString FirestoreReorderThresholdRepository::documentId(const QString& variantId)
{
    // An id without a slash is its own last section, so "123" stays "123".
    return variantId.section(u'/', -1);
}

QCoro::Task<QHash<QString, qint64>> FirestoreReorderThresholdRepository::loadDraft(QString supplierId) const
{
    const auto documents = storeHandle();
    const platform::DocumentSnapshot snapshot = co_await documents->get(document(kDrafts, supplierId));
    QHash<QString, qint64> quantities;
    const std::optional<QVariantMap> saved = stored::optionalMap(snapshot.data, kQuantities);
    if (!saved)
        co_return quantities;
    for (auto it = saved->cbegin(); it != saved->cend(); ++it) {
        if (const std::optional<qint64> qty = stored::optionalWhole(*saved, it.key()))
            quantities.insert(it.key(), *qty);
    }
    co_return quantities;
}

QCoro::Task<> FirestoreReorderThresholdRepository::saveDraft(QString supplierId, QHash<QString, qint64> quantities) const
{
    // An empty hash still stores a draft, with an empty quantities map.
    QVariantMap saved;
    for (auto it = quantities.cbegin(); it != quantities.cend(); ++it)
        saved.insert(it.key(), it.value());
    const auto documents = storeForWrite();
    QString path = document(kDrafts, supplierId);
    QVariantMap draft{{kQuantities, saved}, {kSavedAt, platform::FieldValue::serverTimestamp()}};
    co_await documents->set(std::move(path), std::move(draft));
}

QCoro::Task<> FirestoreReorderThresholdRepository::deleteDraft(QString supplierId) const
{
    const auto documents = storeForWrite();
    co_await documents->remove(document(kDrafts, supplierId));
}

QCoro::Task<std::optional<QString>> FirestoreReorderThresholdRepository::draftVersion(QString supplierId) const
{
    const auto documents = storeHandle();
    const platform::DocumentSnapshot snapshot = co_await documents->get(document(kDrafts, supplierId));
    if (!snapshot.exists)
        co_return std::nullopt;
    co_return snapshot.updateTime;
}

QCoro::Task<> FirestoreReorderThresholdRepository::deleteDraftAsRead(QString supplierId, QString version) const
{
    const auto documents = storeForWrite();
    platform::WriteBatch batch;
    // The version is tested as part of the commit, so no edit can slip in between the test and the
    // delete.
    batch.remove(document(kDrafts, supplierId)).requireUpdateTime(version);
    co_await documents->commit(std::move(batch));
}

} // namespace ravelin
