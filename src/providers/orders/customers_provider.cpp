#include "providers/orders/customers_provider.h"

#include "providers/config_provider.h"
#include "services/online_store/shopify_service.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<CustomersNotifier> customersProvider(QStringLiteral("customersProvider"));

QCoro::Task<QList<ShopifyCustomer>> CustomersNotifier::load(state::Ref& ref)
{
    const std::shared_ptr<ShopifyService> service = ref.watch(shopifyServiceProvider);
    if (!service)
        co_return QList<ShopifyCustomer>();
    co_return co_await service->getCustomers();
}

} // namespace ravelin
