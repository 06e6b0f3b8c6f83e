#include "providers/orders/customers_provider.h"

#include "providers/orders/shopify_customers_api_provider.h"
#include "services/orders/shopify_customers_api.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<CustomersNotifier> customersProvider(QStringLiteral("customersProvider"));

QCoro::Task<QList<ShopifyCustomer>> CustomersNotifier::load(state::Ref& ref)
{
    const std::shared_ptr<ShopifyCustomersApi> customers = ref.watch(shopifyCustomersApiProvider);
    if (!customers)
        co_return QList<ShopifyCustomer>();
    co_return co_await customers->getCustomers();
}

} // namespace ravelin
