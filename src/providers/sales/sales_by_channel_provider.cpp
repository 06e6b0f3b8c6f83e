/*
 * Fetches the sales per day and channel from the online store, costed from the accounting settings
 * and the product catalogue. Both fetches wait for the cost look-up before they ask the store. The
 * regular one starts from a point worked out from the history held, merges the answer into it and
 * saves the result; the one since a given moment hands back its answer unmerged and unsaved. The
 * monthly figures are derived from the days held.
 */
#include "providers/sales/sales_by_channel_provider.h"

#include "providers/accounting_config_provider.h"
#include "providers/online_store/products_provider.h"
#include "utils/sales/channel_costs.h"
#include "utils/sales/daily_sales.h"

namespace ravelin {

namespace {

const QString kSource = QStringLiteral("sales-by-channel-cache");

// The accounting settings once their load is done; when they cannot be read whole,
// the ones held (each unreadable field at its default), which the log says.
QCoro::Task<AccountingConfig> accountingSettings(state::ProviderContainer& container)
{
    // Guarded because the notifier may go during the wait; the fallback below then gives default
    // settings.
    QPointer<AccountingConfigNotifier> settings(&container.notifier(accountingConfigProvider));
    QString problem;
    try {
        co_return co_await settings->loaded();
    } catch (...) {
        problem = errorMessage(std::current_exception());
    }
    platform::CrashLog::record(problem + QStringLiteral(" The bar's costs are estimated with the settings as held."),
        QString(), kSource);
    co_return settings ? settings->state().config : AccountingConfig();
}

// Every product of the catalogue cache, the bar's included.
QCoro::Task<Catalogue> wholeCatalogue(state::ProviderContainer& container)
{
    const state::AsyncValue<Catalogue> held = container.read(allProductsUnfilteredProvider);
    // A catalogue already in memory is used as it is; only without one does the fetch wait for the
    // cache to be read.
    if (held.hasValue())
        co_return *held.valueOrNull();
    const std::shared_ptr<CatalogueCache> cache = container.read(catalogueCacheProvider);
    const CachedCatalogue cached = co_await cache->read();
    co_return cached.all;
}

// The cost of each variant sold, as the accounting settings and the catalogue give it;
// the look-up of some tens of thousands of variants is built off the window's thread.
QCoro::Task<CostLookup> channelCostLookup(state::ProviderContainer& container)
{
    const AccountingConfig settings = co_await accountingSettings(container);
    const Catalogue catalogue = co_await wholeCatalogue(container);
    // The work owns copies of its inputs, so the background thread never reaches into the
    // container or this coroutine.
    auto build = [catalogue, identity = settings.barIdentity, pricing = settings.barPricing] {
        return ChannelCosts(catalogue, identity, pricing).lookup();
    };
    co_return co_await platform::runInBackground(std::move(build));
}

} // namespace

QCoro::Task<ChannelHistory> SalesByChannelNotifier::fetchSince(
    state::ProviderContainer& container, std::shared_ptr<ShopifySalesApi> api, QDateTime since)
{
    const CostLookup cost = co_await channelCostLookup(container);
    co_return co_await api->fetchDailySalesByChannelSince(since, cost);
}

const state::NotifierProvider<SalesByChannelNotifier> salesByChannelProvider(QStringLiteral("salesByChannelProvider"));

SalesByChannelNotifier::SalesByChannelNotifier()
    : DailySalesNotifier<DailyChannelSales>(
        {kDataKey, kCachedAtKey, kStoreUrlKey, QString(), kSource, &encodeDailyChannelSales, &decodeDailyChannelSales})
{
}

QCoro::Task<ChannelHistory> SalesByChannelNotifier::fetch(
    state::ProviderContainer& container, std::shared_ptr<ShopifySalesApi> api, ChannelHistory base)
{
    QPointer<SalesByChannelNotifier> self(this);
    const QDateTime now = container.read(clockProvider)();
    // Worked out before base is moved into the merge below. Only the dates are passed on: a start
    // of 14:30 on the 3rd asks from the 3rd.
    const QDateTime start = incrementalFetchFrom(base, now);
    const CostLookup cost = co_await channelCostLookup(container);
    const ChannelHistory fetched = co_await api->fetchDailySalesByChannel(start.date(), now.date(), cost);
    ChannelHistory merged = mergeDailySales(std::move(base), fetched);
    // Saving goes through the notifier, so if it went during the waits the fetch fails here and
    // the merged days are not stored.
    if (!self)
        throw programClosing();
    co_await self->save(container, merged, api->storeUrl());
    co_return merged;
}

const state::Provider<QMap<QString, DailyChannelSales>> salesByChannelByMonthProvider(
    QStringLiteral("salesByChannelByMonthProvider"), [](state::Ref& ref) {
        const state::AsyncValue<ChannelHistory> days = ref.watch(salesByChannelProvider);
        // An error empties the map even when earlier days are still held beside it, so a failed
        // refresh shows no months rather than old ones.
        if (days.hasError() || !days.hasValue())
            return QMap<QString, DailyChannelSales>();
        return salesByMonth(*days.valueOrNull());
    });

} // namespace ravelin
