#pragma once

#include "providers/sales/daily_sales_notifier.h"
#include "state/provider.h"

#include <QDateTime>
#include <QMap>

#include <optional>

namespace ravelin {

// The shop's sales in pounds on each local calendar day, from every order of the online
// store whatever its channel; a day without orders has no entry.
using SalesHistory = QMap<QDateTime, double>;

// The daily sales history, kept under "data", "cached_at" and "store_url" of the box
// "sales_history". Until a fetch has once completed ("backfilled_to_first_order") every
// fetch reads back to the store's first order ("first_order_date", learnt once), or 24
// months when it is not known; after that, from the newest kept day less 7 days. The
// flag and the first-order day outlive a change of store; the days do not.
class SalesHistoryNotifier : public DailySalesNotifier<double> {
    Q_OBJECT
public:
    static inline const QString kDataKey = QStringLiteral("data");
    static inline const QString kCachedAtKey = QStringLiteral("cached_at");
    static inline const QString kStoreUrlKey = QStringLiteral("store_url");
    static inline const QString kBackfilledKey = QStringLiteral("backfilled_to_first_order");
    static inline const QString kFirstOrderDateKey = QStringLiteral("first_order_date");

    SalesHistoryNotifier();

    // The sales to expect on the date's calendar day, in pounds: 0 on a Monday; else the
    // mean of the days 364, 357 and 350 calendar days before that the history holds (a
    // day of 0 included); else the mean of every day of the history on the same
    // weekday; else 0.
    static double forecastFor(const QDateTime& date, const SalesHistory& history);

protected:
    QCoro::Task<SalesHistory> fetch(
        state::ProviderContainer& container, std::shared_ptr<ShopifySalesApi> api, SalesHistory base) override;
    QCoro::Task<SalesHistory> fetchSince(
        state::ProviderContainer& container, std::shared_ptr<ShopifySalesApi> api, QDateTime since) override;

private:
    // The stored first-order day (none when it does not read, and the store is not
    // asked), else the store's, stored once learnt; none when the store has no order or
    // cannot say.
    QCoro::Task<std::optional<QDateTime>> firstOrderDay(
        state::ProviderContainer& container, std::shared_ptr<ShopifySalesApi> api, QVariant stored);
};
extern const state::NotifierProvider<SalesHistoryNotifier> salesHistoryProvider;

} // namespace ravelin
