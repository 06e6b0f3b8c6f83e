#include "providers/online_store/shop_connection_check.h"

#include "platform/error.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "services/online_store/shopify_client.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/shopify_shop_api.h"
#include "state/provider_container.h"
#include "utils/shop_domain.h"
#include "utils/store_url.h"

namespace ravelin {

QCoro::Task<StoreConnectionResult> ShopConnectionCheck::check(
    state::ProviderContainer& container, QString storeUrl, QString accessToken) const
{
    StoreConnectionResult result;
    try {
        const QString domain = normaliseStoreUrl(storeUrl.trimmed());
        // Checked here as well as by the client, which leaves it to a stand-in named
        // by the deployment: the typed address is what will be saved.
        requireShopDomain(domain);
        ShopifyShopApi shop(std::make_shared<ShopifyClient>(
            domain, accessToken.trimmed(), ShopifyClient::kApiVersion, container.read(shopifyTransportProvider)));
        result.shopName = co_await shop.testConnection();
        result.connected = true;
    } catch (const ShopifyException& e) {
        result.message = e.message();
    } catch (...) {
        result.message = QStringLiteral("Connection failed: ") + errorMessage(std::current_exception());
    }
    co_return result;
}

} // namespace ravelin
