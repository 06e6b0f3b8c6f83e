/*
 * Answers how many units of each variant were sold since a given time, by asking the current sales
 * client and copying its map into the stock area's type.
 */
#include "providers/sales/sales_variant_velocity.h"

#include "providers/sales/shopify_sales_api_provider.h"
#include "services/sales/shopify_sales_api.h"
#include "state/provider_container.h"

namespace ravelin {

bool SalesVariantVelocity::isConfigured(state::ProviderContainer& container) const
{
    return container.read(shopifySalesApiProvider) != nullptr;
}

QCoro::Task<VariantVelocity> SalesVariantVelocity::unitsSoldSince(state::ProviderContainer& container, QDateTime since) const
{
    // The coroutine's own shared pointer keeps the client alive across the wait, even if the
    // provider drops it meanwhile.
    const std::shared_ptr<ShopifySalesApi> api = container.read(shopifySalesApiProvider);
    // No client gives an empty result, not an error; isConfigured() tells that apart from no
    // sales.
    if (!api)
        co_return VariantVelocity();
    QCoro::Task<QMap<QString, qint64>> reading = api->fetchVariantVelocity(since);
    const QMap<QString, qint64> units = co_await std::move(reading);
    VariantVelocity velocity;
    velocity.reserve(units.size());
    for (auto it = units.cbegin(); it != units.cend(); ++it)
        velocity.insert(it.key(), it.value());
    co_return velocity;
}

} // namespace ravelin
