/*
 * Reads the store's payouts and the transactions of the paid ones, and derives the daily map and
 * the method totals from the lists held. The payouts notifier watches its client, while the
 * transactions notifier reads both client and payouts list once per fetch. Both loads keep the
 * container first, because a later refresh calls fetch with it.
 */
#include "providers/online_store/payouts_providers.h"

#include "platform/crash_log.h"
#include "providers/online_store/shopify_payouts_api_provider.h"
#include "services/online_store/shopify_payouts_api.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<ShopifyPayoutsNotifier> shopifyPayoutsProvider(QStringLiteral("shopifyPayoutsProvider"));

QCoro::Task<QList<ShopifyPayout>> ShopifyPayoutsNotifier::load(state::Ref& ref)
{
    container_ = &ref.container();
    // Watched here so that a new client loads the list again; fetch runs outside a build and reads
    // the same provider instead.
    return read(ref.watch(shopifyPayoutsApiProvider));
}

QCoro::Task<QList<ShopifyPayout>> ShopifyPayoutsNotifier::fetch(state::ProviderContainer& container)
{
    return read(container.read(shopifyPayoutsApiProvider));
}

QCoro::Task<QList<ShopifyPayout>> ShopifyPayoutsNotifier::read(std::shared_ptr<ShopifyPayoutsApi> api)
{
    if (!api)
        co_return QList<ShopifyPayout>();
    QList<ShopifyPayout> payouts = co_await api->fetchPayouts();
    // Removed at the source, so neither the daily map nor the transactions read sees a failed
    // payout.
    payouts.removeIf([](const ShopifyPayout& payout) { return payout.status == PayoutStatus::failed; });
    co_return payouts;
}

QMap<QDate, ShopifyPayout> ShopifyPayoutsNotifier::payoutsMap() const
{
    return state().isData() ? buildPayoutsMap(*state().valueOrNull()) : QMap<QDate, ShopifyPayout>();
}

QMap<QDate, ShopifyPayout> ShopifyPayoutsNotifier::buildPayoutsMap(const QList<ShopifyPayout>& payouts)
{
    QMap<QDate, ShopifyPayout> byDay;
    for (const ShopifyPayout& payout : payouts) {
        // The day is that of this device's time zone: 23:30 UTC on 1 June counts for 2 June in a
        // zone one hour ahead.
        const QDate day = payout.date.toLocalTime().date();
        const auto held = byDay.constFind(day);
        // The strict comparison keeps the first of equals: net sales of 80, 120 and 120 on one day
        // leave the second payout in the map.
        if (held == byDay.cend() || payout.netSales > held->netSales)
            byDay.insert(day, payout);
    }
    return byDay;
}

const state::NotifierProvider<ShopifyPayoutTransactionsNotifier> shopifyPayoutTransactionsProvider(
    QStringLiteral("shopifyPayoutTransactionsProvider"));

QCoro::Task<QList<ShopifyPayoutTransaction>> ShopifyPayoutTransactionsNotifier::load(state::Ref& ref)
{
    container_ = &ref.container();
    return fetch(ref.container());
}

QCoro::Task<QList<ShopifyPayoutTransaction>> ShopifyPayoutTransactionsNotifier::fetch(state::ProviderContainer& container)
{
    const std::shared_ptr<ShopifyPayoutsApi> api = container.read(shopifyPayoutsApiProvider);
    const state::AsyncValue<QList<ShopifyPayout>> payouts = container.read(shopifyPayoutsProvider);
    QList<ShopifyPayoutTransaction> transactions;
    // The payouts list has to be loaded before this runs; while it is loading or in error the
    // result is an empty list.
    if (!api || !payouts.isData())
        co_return transactions;
    QStringList paid;
    for (const ShopifyPayout& payout : *payouts.valueOrNull()) {
        // Takes the first paid ones in list order: with 12 paid payouts the last two are not read,
        // and payouts of another status do not use up a place.
        if (payout.status == PayoutStatus::paid && paid.size() < kPaidPayoutsRead)
            paid.append(payout.id);
    }
    // One request is awaited before the next starts, so the transactions stay in the order of the
    // payouts.
    for (const QString& id : paid) {
        try {
            transactions.append(co_await api->fetchPayoutTransactions(id));
        } catch (...) {
            platform::CrashLog::breadcrumb(QStringLiteral("The transactions of payout %1 were skipped: %2")
                                               .arg(id, errorMessage(std::current_exception())));
        }
    }
    co_return transactions;
}

QList<MethodStats> ShopifyPayoutTransactionsNotifier::methodStats() const
{
    return state().isData() ? MethodStats::of(*state().valueOrNull()) : QList<MethodStats>();
}

} // namespace ravelin
