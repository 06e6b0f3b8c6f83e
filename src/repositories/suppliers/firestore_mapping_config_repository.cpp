#include "repositories/suppliers/firestore_mapping_config_repository.h"

#include "platform/document_store/document_store.h"
#include "platform/document_store/field_value.h"
#include "platform/error.h"

namespace ravelin {

QCoro::Task<MappingConfig> FirestoreMappingConfigRepository::get() const
{
    const platform::DocumentSnapshot snapshot = co_await store().get(document(kCollection, kDocument));
    co_return snapshot.exists ? MappingConfig::fromMap(snapshot.data) : MappingConfig();
}

QCoro::Task<> FirestoreMappingConfigRepository::saveSupplierSubstitutions(
    QString supplierId, NameSubstitutions substitutions) const
{
    requireStoreForWrite();
    // The id is one segment of the field path; the cloud store quotes it as a key.
    if (supplierId.isEmpty() || supplierId.contains(u'.'))
        throw Error(QStringLiteral("The supplier id \"%1\" cannot name its substitutions.").arg(supplierId));
    QVariantMap entry;
    entry.insert(supplierId,
        substitutions.isEmpty() ? platform::FieldValue::deleteField() : QVariant(MappingConfig::substitutionsToMap(substitutions)));
    QVariantMap data;
    data.insert(MappingConfig::kSupplierSubstitutions, entry);
    QStringList fields;
    fields.append(MappingConfig::kSupplierSubstitutions + u'.' + supplierId);
    co_await storeForWrite()->mergeFields(document(kCollection, kDocument), std::move(data), std::move(fields));
}

} // namespace ravelin
