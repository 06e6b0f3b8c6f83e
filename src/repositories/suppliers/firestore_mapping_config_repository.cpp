/*
 * Reads and writes the mapping configuration, which is one document at a fixed path. read()
 * returns it with its existence and update time, and save() hands both back to replaceAsRead()
 * with the new content. saveSupplierSubstitutions() needs no earlier read, because it merges a
 * single supplier's entry.
 */
#include "repositories/suppliers/firestore_mapping_config_repository.h"

#include "platform/document_store/document_store.h"
#include "platform/document_store/field_value.h"
#include "platform/error.h"

namespace ravelin {

namespace {

QCoro::Task<FirestoreMappingConfigRepository::Stored> readDocument(
    std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    // A document never written gives a default configuration marked as not existing, so callers of
    // get() need no special case.
    if (!snapshot.exists)
        co_return FirestoreMappingConfigRepository::Stored{MappingConfig(), false, QString()};
    co_return FirestoreMappingConfigRepository::Stored{MappingConfig::fromMap(snapshot.data), true, snapshot.updateTime};
}

} // namespace

QCoro::Task<MappingConfig> FirestoreMappingConfigRepository::get() const
{
    const Stored stored = co_await read();
    co_return stored.config;
}

QCoro::Task<FirestoreMappingConfigRepository::Stored> FirestoreMappingConfigRepository::read() const
{
    return readDocument(storeHandle(), document(kCollection, kDocument));
}

QCoro::Task<> FirestoreMappingConfigRepository::save(MappingConfig config, Stored read) const
{
    return replaceAsRead(document(kCollection, kDocument), config.toMap(), read.exists, read.updateTime);
}

QCoro::Task<> FirestoreMappingConfigRepository::saveSupplierSubstitutions(
    QString supplierId, NameSubstitutions substitutions) const
{
    requireStoreForWrite();
    // The id is one segment of the field path; the cloud store quotes it as a key.
    if (supplierId.isEmpty() || supplierId.contains(u'.'))
        throw Error(QStringLiteral("The supplier id \"%1\" cannot name its substitutions.").arg(supplierId));
    QVariantMap entry;
    // An empty set removes the supplier's entry and leaves no empty map behind.
    entry.insert(supplierId,
        substitutions.isEmpty() ? platform::FieldValue::deleteField() : QVariant(MappingConfig::substitutionsToMap(substitutions)));
    QVariantMap data;
    data.insert(MappingConfig::kSupplierSubstitutions, entry);
    QStringList fields;
    // The field path names this supplier alone, so the merge leaves the other suppliers'
    // substitutions as they are.
    fields.append(MappingConfig::kSupplierSubstitutions + u'.' + supplierId);
    co_await storeForWrite()->mergeFields(document(kCollection, kDocument), std::move(data), std::move(fields));
}

} // namespace ravelin
