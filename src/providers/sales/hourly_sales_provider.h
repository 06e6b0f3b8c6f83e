#pragma once

#include "models/sales/sales_aggregates.h"
#include "providers/ordered_box_writer.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/sales/hourly_stats.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class ShopifySalesApi;

// Every online-store order with a total, in time order, kept in the box "sales_by_hour"
// ("sales_v1" its list as JSON text, "cached_at_v1" the local time it was written,
// "store_url_v1" the store it is of) and reaching two years back. Loaded the first time
// it is read: a cache under 24 hours old is the value; otherwise the store is read
// from the first of the month of the newest kept sale's day less 7 days (two years back
// with none kept), the kept sales before that month joined with the fetched ones. The
// cache is decoded and encoded on the thread pool and written through an ordered
// writer; a failed write is logged and the fetched sales are still the value. A cache
// of another store is not used; without a store connection any cache is the value, as
// it is, and nothing is written. A failed read from the store is the error state.
class HourlySalesNotifier : public state::AsyncNotifier<QList<HourlySale>> {
    Q_OBJECT
public:
    static inline const QString kBox = QStringLiteral("sales_by_hour");
    static inline const QString kSalesKey = QStringLiteral("sales_v1");
    static inline const QString kCachedAtKey = QStringLiteral("cached_at_v1");
    static inline const QString kStoreUrlKey = QStringLiteral("store_url_v1");
    static constexpr int kFreshHours = 24;

    HourlySalesNotifier();

    // Kept sales before the first instant the fetch covers, then every fetched sale,
    // sorted by time.
    static QList<HourlySale> merged(const QList<HourlySale>& base, const QList<HourlySale>& fetched, QDate fetchStart);

protected:
    QCoro::Task<QList<HourlySale>> load(state::Ref& ref) override;

private:
    struct Kept {
        QList<HourlySale> sales;
        QDateTime cachedAt;
    };

    QCoro::Task<std::optional<Kept>> readKept(state::ProviderContainer& container, std::optional<QString> storeUrl) const;
    QCoro::Task<QList<HourlySale>> fetchOnto(
        state::ProviderContainer& container, std::shared_ptr<ShopifySalesApi> api, QList<HourlySale> base);

    OrderedBoxWriter writer_;
};
extern const state::NotifierProvider<HourlySalesNotifier> hourlySalesProvider;

// The selections of the time-of-day panel; they last while the program runs and are
// never stored.
class HourWindowNotifier : public state::Notifier<HourWindow> {
    Q_OBJECT
public:
    HourWindow build(state::Ref&) override { return HourWindow::last90; }
    void set(HourWindow window) { setState(window); }
};
extern const state::NotifierProvider<HourWindowNotifier> hourWindowProvider;

class HourChannelNotifier : public state::Notifier<HourChannel> {
    Q_OBJECT
public:
    HourChannel build(state::Ref&) override { return HourChannel::shop; }
    void set(HourChannel channel) { setState(channel); }
};
extern const state::NotifierProvider<HourChannelNotifier> hourChannelProvider;

class HourPerWeekdayNotifier : public state::Notifier<bool> {
    Q_OBJECT
public:
    bool build(state::Ref&) override { return false; }
    void set(bool perWeekday) { setState(perWeekday); }
};
extern const state::NotifierProvider<HourPerWeekdayNotifier> hourPerWeekdayProvider;

// The sales of the selected window; empty while the sales load or failed.
extern const state::Provider<QList<HourlySale>> hourlySalesInWindowProvider;
extern const state::Provider<WindowShape> hourWindowShapeProvider;
// The selected channel's hours over the shape's days, in all and per weekday.
extern const state::Provider<QList<HourStat>> hourlyProfileProvider;
extern const state::Provider<QMap<int, QList<HourStat>>> hourlyProfileByWeekdayProvider;
// The weekday's opening window from the shop hours.
extern const state::Family<state::Provider<std::optional<OpenWindow>>, int> openWindowForProvider;

} // namespace ravelin
