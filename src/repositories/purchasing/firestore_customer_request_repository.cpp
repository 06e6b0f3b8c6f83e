/*
 * Writes customer requests so that devices working at the same time keep each other's changes. An
 * edit is reduced to its changed fields by changeFields and merged by writeChange. A list of new
 * requests goes through createAbsent, which reads the ids already held, creates only the missing
 * ones and starts again from a new read when another device creates one first.
 */
#include "repositories/purchasing/firestore_customer_request_repository.h"

#include "platform/document_store/document_store.h"
#include "platform/document_store/field_value.h"
#include "repositories/changed_fields.h"

#include <QSet>

namespace ravelin {

namespace {

// Only a missing document gives none; one that exists without data still goes through fromMap,
// unlike in repository::readOne.
QCoro::Task<std::optional<CustomerRequest>> readStoredRequest(std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    if (!snapshot.exists)
        co_return std::nullopt;
    co_return CustomerRequest::fromMap(snapshot.data);
}

} // namespace

QCoro::Task<std::optional<CustomerRequest>> FirestoreCustomerRequestRepository::getStored(QString id) const
{
    return readStoredRequest(storeHandle(), document(kCollection, id));
}

QVariantMap FirestoreCustomerRequestRepository::changeFields(const CustomerRequest& before, const CustomerRequest& after)
{
    QVariantMap fields = repository::changedFields(before.toMap(), after.toMap());
    if (!fields.contains(CustomerRequest::kActions))
        return fields;
    QVariantList added;
    // Only entries not in `before` are sent: with [a, b] before and [a, b, c] after, the union
    // carries just [c], so entries another device stored meanwhile stay in the list.
    for (const RequestAction& action : after.actions) {
        if (!before.actions.contains(action))
            added.append(action.toMap());
    }
    // The list can differ with nothing added, as when [a, b] becomes [a]. The key is then dropped,
    // so stored history is not shortened by a merge.
    if (added.isEmpty())
        fields.remove(CustomerRequest::kActions);
    else
        fields.insert(CustomerRequest::kActions, platform::FieldValue::arrayUnion(added));
    return fields;
}

QCoro::Task<> FirestoreCustomerRequestRepository::writeChange(CustomerRequest before, CustomerRequest after) const
{
    const QVariantMap fields = changeFields(before, after);
    // An edit that changes nothing returns before a store for writing is even asked for.
    if (fields.isEmpty())
        co_return;
    const auto documents = storeForWrite();
    co_await documents->merge(document(kCollection, after.id), fields);
}

namespace {

// The ids of the documents the collection holds now.
QCoro::Task<QSet<QString>> heldCustomerRequestIds(std::shared_ptr<platform::DocumentStore> documents, platform::Query query)
{
    const platform::QuerySnapshot held = co_await documents->get(std::move(query));
    QSet<QString> ids;
    for (const platform::DocumentSnapshot& each : held.documents)
        ids.insert(each.id);
    co_return ids;
}

} // namespace

QCoro::Task<int> FirestoreCustomerRequestRepository::createAbsent(QList<CustomerRequest> requests) const
{
    const auto documents = storeForWrite();
    // One id once, whichever rows repeat it.
    QSet<QString> seen;
    QList<CustomerRequest> unique;
    for (const CustomerRequest& request : requests) {
        if (!seen.contains(request.id)) {
            seen.insert(request.id);
            unique.append(request);
        }
    }
    int created = 0;
    // Ids this call has committed are kept across attempts, so that a retry neither creates nor
    // counts them a second time.
    QSet<QString> written;
    // A create of a document another device made since the read fails its batch: read
    // again and create what is still absent.
    for (int attempt = 0;; ++attempt) {
        const QSet<QString> held = co_await heldCustomerRequestIds(documents, listQuery());
        QList<CustomerRequest> absent;
        for (const CustomerRequest& request : unique) {
            if (!held.contains(request.id) && !written.contains(request.id))
                absent.append(request);
        }
        try {
            // With batches of 500, 1,200 absent requests go as 500, 500 and 200; mid shortens the
            // last one.
            for (qsizetype start = 0; start < absent.size(); start += kBatchSize) {
                const QList<CustomerRequest> chunk = absent.mid(start, kBatchSize);
                platform::WriteBatch batch;
                for (const CustomerRequest& request : chunk)
                    batch.create(document(kCollection, request.id), request.toMap());
                co_await documents->commit(std::move(batch));
                // Recorded only once the commit has returned: a batch that fails writes none of
                // its requests, so they must stay open for the next attempt.
                for (const CustomerRequest& request : chunk)
                    written.insert(request.id);
                created += int(chunk.size());
            }
            break;
        } catch (const platform::WritePreconditionError& e) {
            // Attempts 0, 1 and 2 may be followed by another read; a clash on attempt 3, the
            // fourth try, goes to the caller. Other precondition failures are rethrown at once.
            // Chunks committed before a throw stay stored.
            if (e.reason() != platform::WritePreconditionError::Reason::AlreadyExists || attempt >= 3)
                throw;
        }
    }
    co_return created;
}

} // namespace ravelin
