#pragma once

#include "models/orders/shopify_customer.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin {

class ShopifyClient;

// The online store's customers: the whole list, and creating and deleting one.
class ShopifyCustomersApi {
public:
    explicit ShopifyCustomersApi(std::shared_ptr<ShopifyClient> client) : client_(std::move(client)) {}

    // Every customer of the store in the store's order, 200 a page, waiting on the
    // budget between pages. An unreadable customer node fails the whole list.
    QCoro::Task<QList<ShopifyCustomer>> getCustomers();
    // Sends only the fields given. Fails with "Could not create customer: …" when the
    // store refuses, and "Customer was not created." when it answers with none.
    QCoro::Task<ShopifyCustomer> createCustomer(NewCustomer customer);
    // Waits on the budget and retries when throttled. Fails with the store's messages
    // joined by ", ", or "Unexpected response from Shopify" when the answer has no
    // result (general failures, not ShopifyException).
    QCoro::Task<> deleteCustomer(QString customerId);

private:
    std::shared_ptr<ShopifyClient> client_;
};

} // namespace ravelin
