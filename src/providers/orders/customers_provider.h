#pragma once

#include "models/orders/shopify_customer.h"
#include "platform/error.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/orders/customer_list_index.h"

#include <QSet>

#include <functional>
#include <memory>

namespace ravelin {

class ShopifyCustomersApi;

// Some deletions of a bulk deletion failed: the message counts them and gives the
// first failure's text; `failedIds` are the customers still in the store.
class BulkDeleteError : public Error {
public:
    BulkDeleteError(QString message, QSet<QString> failedIds) : Error(std::move(message)), failedIds_(std::move(failedIds)) {}

    const QSet<QString>& failedIds() const { return failedIds_; }

private:
    QSet<QString> failedIds_;
};

// The online store's customers in the store's order: loaded through the store client
// when it exists, an empty list while the store is not connected, and loaded again
// when the client changes or on `refresh`. Deletions remove customers from the list
// without reloading it; screens sort and filter copies of it.
class CustomersNotifier : public state::AsyncNotifier<QList<ShopifyCustomer>> {
    Q_OBJECT
public:
    // How many deletions of a bulk deletion are with the store at once.
    static constexpr int kDeletionsAtOnce = 4;

    // Loads the list again; a failure is held as the error, keeping the previous list.
    // Never fails.
    QCoro::Task<> refresh();
    // Deletes the customer in the store, then drops it from the list. A refusal (a
    // customer with orders) fails unchanged and leaves the list alone. Nothing without
    // a store connection.
    QCoro::Task<> deleteCustomer(QString customerId);
    // Deletes every customer of the list, a few at a time, each through the budget wait
    // and throttle retry, then drops the deleted ones from the list once. When some
    // fail it fails with a BulkDeleteError "N deletion(s) failed: " + the first failure.
    // `progress` hears how many have finished so far. Nothing without a connection.
    QCoro::Task<> bulkDeleteCustomers(QList<QString> customerIds, std::function<void(int done, int total)> progress = {});

protected:
    QCoro::Task<QList<ShopifyCustomer>> load(state::Ref& ref) override;

private:
    // The list without those customers; a state that holds no list (still loading, or a
    // failed load) is left as it is: the next load brings the store's list.
    void dropCustomers(const QSet<QString>& ids);

    std::shared_ptr<ShopifyCustomersApi> api_;
};
extern const state::NotifierProvider<CustomersNotifier> customersProvider;

// The customer list's search and sort index, built on the thread pool once for each
// list the store gives (not again when only the loading state changes); null while no
// list has loaded.
extern const state::FutureProvider<std::shared_ptr<const CustomerListIndex>> customerListIndexProvider;

} // namespace ravelin
