#pragma once

#include "models/orders/shopify_customer.h"
#include "state/notifier.h"
#include "state/provider.h"

namespace ravelin {

// The online store's customers: loaded through the store client when it exists, an
// empty list while the store is not connected. Invalidating it loads the list again.
class CustomersNotifier : public state::AsyncNotifier<QList<ShopifyCustomer>> {
    Q_OBJECT
protected:
    QCoro::Task<QList<ShopifyCustomer>> load(state::Ref& ref) override;
};
extern const state::NotifierProvider<CustomersNotifier> customersProvider;

} // namespace ravelin
