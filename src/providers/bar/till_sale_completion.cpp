/*
 * Turns a till sale into an order by handing it to the container's shared SaleCompletion, with the
 * draft orders service, the signed-in staff user and the shop's location, and then signals the bar
 * tabs. build() must have run first, since it sets the container and the service.
 */
#include "providers/bar/till_sale_completion.h"

#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/bar/sale_completion_provider.h"
#include "providers/bar/shopify_draft_orders_api_provider.h"
#include "providers/accounts/accounts_settings.h"
#include "state/provider_container.h"

#include <QPointer>

namespace ravelin {

const state::NotifierProvider<TillSaleCompletionNotifier> tillSaleCompletionProvider(
    QStringLiteral("tillSaleCompletionProvider"));

std::monostate TillSaleCompletionNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    draftOrders_ = ref.watch(shopifyDraftOrdersApiProvider);
    return {};
}

QCoro::Task<ShopSaleOrder> TillSaleCompletionNotifier::completeShopSale(ShopSale sale)
{
    if (!draftOrders_)
        throw Error(BarTabsNotifier::kNotConnectedMessage);
    // A copy of the pointer keeps the service alive through the wait below, even if a rebuild puts
    // another client's service, or none, in the member.
    const std::shared_ptr<ShopifyDraftOrdersApi> draftOrders = draftOrders_;
    state::ProviderContainer& container = *container_;
    const std::optional<AppUser> staff = container.read(currentAppUserProvider);
    const QString shopLocationId = container.notifier(shopLocationIdProvider).ensureLoaded().value_or(QString());
    const std::shared_ptr<SaleCompletion> completion = container.read(saleCompletionProvider);
    // The notifier may be gone when the wait ends; the order is then still returned, but the
    // container is not touched.
    const QPointer<TillSaleCompletionNotifier> self(this);
    const ShopSaleOrder order = co_await completion->completeShopSale(draftOrders, std::move(sale), staff, shopLocationId);
    // The other devices refresh their bar tabs on the signal.
    if (self)
        container.notifier(barTabsProvider).signalChange();
    co_return order;
}

} // namespace ravelin
