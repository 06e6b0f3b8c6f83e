#include "providers/sales/sales_monitor_providers.h"

#include "platform/error.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "services/online_store/shopify_inventory_api.h"
#include "state/provider_container.h"

#include <QPointer>

namespace ravelin {

namespace {

const QString kNoShopLocation = QStringLiteral("No shop location set");
const QString kNotConnected = QStringLiteral("Shopify not connected");
const QString kNoInventoryItem = QStringLiteral("Could not find inventory details \u2014 check Shopify connection");

std::optional<QString> cachedInventoryItem(state::ProviderContainer& container, const QString& variantId)
{
    const state::AsyncValue<Catalogue> all = container.read(allProductsUnfilteredProvider);
    const Catalogue* catalogue = all.valueOrNull();
    if (!catalogue)
        return std::nullopt;
    for (const ProductRecord& product : *catalogue) {
        for (const ProductVariant& variant : product->variants) {
            if (variant.id == variantId && !variant.inventoryItemId.isEmpty())
                return variant.inventoryItemId;
        }
    }
    return std::nullopt;
}

} // namespace

SalesMonitorState SalesMonitorNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    return {};
}

void SalesMonitorNotifier::silenceReminders()
{
    SalesMonitorState next = state();
    next.remindersSilenced = true;
    next.remindersGiven = 0;
    setState(std::move(next));
}

void SalesMonitorNotifier::setAlerts(QList<SaleAlert> alerts)
{
    SalesMonitorState next = state();
    next.alerts = std::move(alerts);
    setState(std::move(next));
}

QCoro::Task<> SalesMonitorNotifier::updateAlertItemStock(QString alertId, QString variantId, qint64 quantity)
{
    QPointer self(this);
    state::ProviderContainer& container = *container_;
    const std::optional<QString> shop = container.notifier(shopLocationIdProvider).ensureLoaded();
    if (!shop || shop->isEmpty())
        throw Error(kNoShopLocation);
    const std::shared_ptr<ShopifyInventoryApi> inventory = container.read(shopifyInventoryApiProvider);
    if (!inventory)
        throw Error(kNotConnected);
    std::optional<QString> item = cachedInventoryItem(container, variantId);
    if (!item) {
        QStringList wanted;
        wanted.append(variantId);
        const QMap<QString, QString> found = co_await inventory->getVariantInventoryItemIds(std::move(wanted));
        if (const QString id = found.value(variantId); !id.isEmpty())
            item = id;
    }
    if (!item)
        throw Error(kNoInventoryItem);
    QList<StockLevelToSet> levels;
    levels.append({*item, *shop, quantity, std::nullopt});
    co_await inventory->setInventoryLevels(std::move(levels));
    if (!self)
        co_return;
    SalesMonitorState next = self->state();
    for (SaleAlert& alert : next.alerts) {
        if (alert.id != alertId)
            continue;
        for (SaleAlertItem& sold : alert.items) {
            if (sold.variantId == variantId)
                sold.shopStock = quantity;
        }
    }
    self->setState(std::move(next));
}

const state::NotifierProvider<SalesMonitorNotifier> salesMonitorProvider(QStringLiteral("salesMonitorProvider"));

const state::Provider<int> unreadAlertCountProvider(
    QStringLiteral("unreadAlertCountProvider"), [](state::Ref&) { return 0; });

const state::Provider<QStringList> salesAlertBannerProvider(
    QStringLiteral("salesAlertBannerProvider"), [](state::Ref&) { return QStringList(); });

} // namespace ravelin
