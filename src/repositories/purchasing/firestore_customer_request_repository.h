#pragma once

#include "models/purchasing/customer_request.h"
#include "repositories/collection_repository.h"

#include <optional>

namespace ravelin {

// Customers' requests for products the shop lacks, id = the request's id, listed in
// the store's order. A new request is written whole; every later change merges only
// the fields it changed, its new history entries added to the stored ones, so that
// two devices changing one request keep both changes.
class FirestoreCustomerRequestRepository : public CollectionRepository<CustomerRequest> {
public:
    static inline const QString kCollection = QStringLiteral("customer_requests");

    FirestoreCustomerRequestRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId), {kCollection, QStringLiteral("customer requests")})
    {
    }

    // Every key, nulls included, as the whole document.
    QCoro::Task<> upsert(CustomerRequest request) const { return save(std::move(request)); }
    // The fields `after` changed from `before`, merged into the stored document; the
    // history entries `after` holds and `before` did not are added to the stored list.
    QCoro::Task<> writeChange(CustomerRequest before, CustomerRequest after) const;
    // Creates each request whose document is absent, in batches of 500, and leaves the
    // others as they are stored; gives how many it created. A request another device
    // creates meanwhile counts as already there.
    QCoro::Task<int> createAbsent(QList<CustomerRequest> requests) const;

    // The request as stored now; none when it is gone.
    QCoro::Task<std::optional<CustomerRequest>> getStored(QString id) const;

    // The merged fields of a change, as writeChange writes them.
    static QVariantMap changeFields(const CustomerRequest& before, const CustomerRequest& after);
};

} // namespace ravelin
