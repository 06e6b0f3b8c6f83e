/*
 * Saves suppliers' parsing templates: one that is not a column layout goes through the base's
 * save, and a column layout is written field by field under an explicit list of keys.
 */
#include "repositories/suppliers/firestore_parsing_template_repository.h"

#include "platform/document_store/document_store.h"

namespace ravelin {

namespace {
QString documentIdOf(const SupplierParsingTemplate& parsingTemplate) { return parsingTemplate.firestoreDocId(); }
} // namespace

FirestoreParsingTemplateRepository::FirestoreParsingTemplateRepository(
    std::shared_ptr<platform::DocumentStore> store, QString storeId)
    : CollectionRepository(
          std::move(store), std::move(storeId), {kCollection, QStringLiteral("parsing templates")}, &documentIdOf)
{
}

QCoro::Task<> FirestoreParsingTemplateRepository::save(SupplierParsingTemplate parsingTemplate) const
{
    if (!parsingTemplate.isColumnLayout()) {
        co_await CollectionRepository::save(std::move(parsingTemplate));
        co_return;
    }
    const QStringList others = parsingTemplate.otherLayoutKeys();
    QVariantMap data = parsingTemplate.toMap();
    QStringList written;
    for (const QString& key : SupplierParsingTemplate::storedKeys()) {
        // A key of the other layout stays off the list, so the value stored under it is not
        // touched.
        if (others.contains(key))
            continue;
        // Listed with or without a value: a key missing from the map is sent as a delete marker.
        written.append(key);
        if (!data.contains(key))
            data.insert(key, platform::FieldValue::deleteField());
    }
    const auto documents = storeForWrite();
    co_await documents->mergeFields(document(kCollection, parsingTemplate.firestoreDocId()), data, written);
}

} // namespace ravelin
