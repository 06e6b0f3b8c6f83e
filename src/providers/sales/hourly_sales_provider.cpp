/*
 * Keeps the online store's list of timed sales current and derives the time-of-day figures from
 * it. load asks readKept for the cached list and returns it while it is fresh; otherwise fetchOnto
 * reads the recent part from the store, merges it in and queues the cache write. Since the
 * notifier may go away during a co_await, a QPointer is tested before its members are used again.
 * The providers at the end cut the sales to the selected window, and from that cut come the shape
 * and the hourly figures.
 */
#include "providers/sales/hourly_sales_provider.h"

#include "models/stored_fields.h"
#include "platform/background.h"
#include "platform/box.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/box_reads.h"
#include "providers/device_providers.h"
#include "providers/people/shop_hours_provider.h"
#include "providers/sales/shopify_sales_api_provider.h"
#include "services/sales/shopify_sales_api.h"
#include "state/provider_container.h"
#include "utils/calendar_days.h"
#include "utils/sales/daily_sales.h"
#include "utils/sales/hourly_sales_cache.h"

#include <QPointer>

#include <algorithm>

namespace ravelin {

namespace {

const QString kHourlyCacheSource = QStringLiteral("sales-by-hour-cache");

} // namespace

const state::NotifierProvider<HourlySalesNotifier> hourlySalesProvider(QStringLiteral("hourlySalesProvider"));
const state::NotifierProvider<HourWindowNotifier> hourWindowProvider(QStringLiteral("hourWindowProvider"));
const state::NotifierProvider<HourChannelNotifier> hourChannelProvider(QStringLiteral("hourChannelProvider"));
const state::NotifierProvider<HourPerWeekdayNotifier> hourPerWeekdayProvider(QStringLiteral("hourPerWeekdayProvider"));

HourlySalesNotifier::HourlySalesNotifier() : writer_(kHourlyCacheSource) {}

QList<HourlySale> HourlySalesNotifier::merged(
    const QList<HourlySale>& base, const QList<HourlySale>& fetched, QDate fetchStart)
{
    const QDateTime covered = ShopifySalesApi::windowsStart(fetchStart);
    QList<HourlySale> sales;
    sales.reserve(base.size() + fetched.size());
    for (const HourlySale& sale : base) {
        // Kept sales from the covered span are dropped, as the fetch brings them again; keeping
        // them would count an order twice. With covered at 1 May 00:00, a kept sale of 30 April
        // 23:59 stays and one of 1 May 00:00 goes.
        if (sale.at < covered)
            sales.append(sale);
    }
    sales.append(fetched);
    std::stable_sort(sales.begin(), sales.end(), [](const HourlySale& a, const HourlySale& b) { return a.at < b.at; });
    return sales;
}

QCoro::Task<QList<HourlySale>> HourlySalesNotifier::load(state::Ref& ref)
{
    state::ProviderContainer& container = ref.container();
    QPointer<HourlySalesNotifier> self(this);
    const std::shared_ptr<ShopifySalesApi> api = container.read(shopifySalesApiProvider);
    const std::optional<QString> storeUrl = api ? std::optional<QString>(api->storeUrl()) : std::nullopt;
    std::optional<Kept> kept = co_await readKept(container, storeUrl);
    if (!self)
        throw Error(QStringLiteral("The program is closing."));
    if (kept) {
        const QDateTime now = container.read(clockProvider)();
        // Whole hours are compared: an age of 86,399 seconds divides to 23 and is fresh, 86,400
        // gives 24 and is not.
        if (kept->cachedAt.secsTo(now) / 3600 < kFreshHours)
            co_return std::move(kept->sales);
    }
    // A stale cache still serves as the base, and as the value when there is no store to ask.
    QList<HourlySale> base = kept ? std::move(kept->sales) : QList<HourlySale>();
    if (!api)
        co_return base;
    co_return co_await fetchOnto(container, api, std::move(base));
}

// None means that no cache can be used: no box, another store's list, a missing entry or one that
// cannot be read. Only the last is logged here, and load then goes on with an empty base.
QCoro::Task<std::optional<HourlySalesNotifier::Kept>> HourlySalesNotifier::readKept(
    state::ProviderContainer& container, std::optional<QString> storeUrl) const
{
    const std::optional<platform::Box> box = openBox(container, kBox);
    if (!box)
        co_return std::nullopt;
    auto read = [box = *box, storeUrl]() -> std::optional<Kept> {
        const QVariant store = box.get(kStoreUrlKey);
        // A cache without a store address is any store's.
        if (storeUrl && store.isValid() && store.toString() != *storeUrl)
            return std::nullopt;
        const QVariant text = box.get(kSalesKey);
        const QVariant stamp = box.get(kCachedAtKey);
        if (!text.isValid() || !stamp.isValid())
            return std::nullopt;
        const std::optional<QDateTime> cachedAt = stored::isoTime(stamp.toString());
        if (text.typeId() != QMetaType::QString || stamp.typeId() != QMetaType::QString || !cachedAt)
            throw Error(QStringLiteral("The kept time or sales by hour cannot be read."));
        QList<HourlySale> sales = decodeHourlySales(text.toString().toUtf8());
        // The window is cut from a list in time order.
        const auto earlier = [](const HourlySale& a, const HourlySale& b) { return a.at < b.at; };
        // merged leaves its list sorted, so this check normally spares the sort.
        if (!std::is_sorted(sales.cbegin(), sales.cend(), earlier))
            std::stable_sort(sales.begin(), sales.end(), earlier);
        return Kept{std::move(sales), *cachedAt};
    };
    try {
        co_return co_await platform::runInBackground(std::move(read));
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()) + QStringLiteral(" It is read again from the online store."),
            QString(), kHourlyCacheSource);
        co_return std::nullopt;
    }
}

QCoro::Task<QList<HourlySale>> HourlySalesNotifier::fetchOnto(
    state::ProviderContainer& container, std::shared_ptr<ShopifySalesApi> api, QList<HourlySale> base)
{
    QPointer<HourlySalesNotifier> self(this);
    const QDateTime now = container.read(clockProvider)().toLocalTime();
    std::optional<QDateTime> newest;
    for (const HourlySale& sale : base) {
        const QDateTime day = CalendarDays::dayOf(sale.at.toLocalTime());
        if (!newest || day > *newest)
            newest = day;
    }
    const QDate start = incrementalFetchFrom(newest, now).date();
    const QDate end = now.date();
    // A failure here leaves by exception before anything is queued, so the kept cache stays as it
    // was.
    const QList<HourlySale> fetched = co_await api->fetchSalesForHourly(start, end);
    QList<HourlySale> sales = merged(base, fetched, start);
    // The sales are still the result; just the cache write, which needs writer_, is skipped.
    if (!self)
        co_return sales;
    if (const std::optional<platform::Box> box = openBox(container, kBox)) {
        auto encode = [sales] { return QString::fromUtf8(encodeHourlySales(sales)); };
        const QString text = co_await platform::runInBackground(std::move(encode));
        if (!self)
            co_return sales;
        // One batch holds list, time and store address together, since readKept judges the list by
        // the other two.
        platform::BoxBatch batch;
        batch.put(kSalesKey, text);
        // The clock is read again, so the age counts from after the fetch and the encoding, not
        // from now above.
        batch.put(kCachedAtKey, stored::isoText(container.read(clockProvider)()));
        batch.put(kStoreUrlKey, api->storeUrl());
        writer_.apply(*box, std::move(batch));
    }
    co_return sales;
}

const state::Provider<QList<HourlySale>> hourlySalesInWindowProvider(
    QStringLiteral("hourlySalesInWindowProvider"), [](state::Ref& ref) {
        const state::AsyncValue<QList<HourlySale>> held = ref.watch(hourlySalesProvider);
        const HourWindow window = ref.watch(hourWindowProvider);
        // isData is asked first, so a loading or failed state gives an empty list even if it still
        // carries an earlier value.
        const QList<HourlySale>* sales = held.isData() ? held.valueOrNull() : nullptr;
        if (!sales)
            return QList<HourlySale>();
        // Read and not watched: the window moves when the sales or the selection change, not as
        // time passes.
        return hourlySalesInWindow(*sales, window, ref.read(clockProvider)());
    });

const state::Provider<WindowShape> hourWindowShapeProvider(QStringLiteral("hourWindowShapeProvider"), [](state::Ref& ref) {
    return hourWindowShape(ref.watch(hourlySalesInWindowProvider), ref.read(clockProvider)());
});

// The sales and the day count come from the same window, so the figures and their days match.
const state::Provider<QList<HourStat>> hourlyProfileProvider(QStringLiteral("hourlyProfileProvider"), [](state::Ref& ref) {
    return hourlyStats(
        ref.watch(hourlySalesInWindowProvider), ref.watch(hourChannelProvider), ref.watch(hourWindowShapeProvider).days);
});

const state::Provider<QMap<int, QList<HourStat>>> hourlyProfileByWeekdayProvider(
    QStringLiteral("hourlyProfileByWeekdayProvider"), [](state::Ref& ref) {
        return hourlyStatsByWeekday(ref.watch(hourlySalesInWindowProvider), ref.watch(hourChannelProvider),
            ref.watch(hourWindowShapeProvider).byWeekday);
    });

// One provider for each weekday asked for, all following the same shop hours.
const state::Family<state::Provider<std::optional<OpenWindow>>, int> openWindowForProvider(
    QStringLiteral("openWindowForProvider"),
    [](state::Ref& ref, const int& weekday) { return openWindowOf(ref.watch(shopHoursConfigProvider), weekday); });

} // namespace ravelin
