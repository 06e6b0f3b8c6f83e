/*
 * Answers whether a supplier is still referred to, by asking each given field in turn.
 * namingQueries builds the queries up front and isNamed sends them one at a time, so the order of
 * the fields decides which are asked before a match ends the search.
 */
#include "repositories/suppliers/firestore_supplier_references_repository.h"

#include "platform/document_store/document_store.h"

namespace ravelin {

QList<RepositoryQuery> FirestoreSupplierReferencesRepository::namingQueries(
    const QString& supplierId, const QList<RecordReferences::Field>& naming) const
{
    QList<RepositoryQuery> queries;
    for (const RecordReferences::Field& named : naming) {
        platform::Query query(collection(named.collection));
        query.where(named.field, platform::Query::Op::Equal, supplierId).limit(1);
        queries.append({named.collection + QStringLiteral(" naming a supplier"), std::move(query)});
    }
    return queries;
}

QCoro::Task<bool> FirestoreSupplierReferencesRepository::isNamed(
    QString supplierId, QList<RecordReferences::Field> naming) const
{
    const auto documents = storeHandle();
    const QList<RepositoryQuery> queries = namingQueries(supplierId, naming);
    for (const RepositoryQuery& named : queries) {
        const platform::QuerySnapshot found = co_await documents->get(named.query);
        if (!found.documents.isEmpty())
            co_return true;
    }
    // Also the answer for an empty field list, as no query is sent.
    co_return false;
}

} // namespace ravelin
