/*
 * Brings the shop's daily sales up to date and forecasts a day from earlier ones. A fetch reads
 * its two stored keys, settles the day of the first order, asks the store for the range, merges
 * the answer over the kept days and saves last, so a fetch that throws on the way saves no days.
 */
#include "providers/sales/sales_history_provider.h"

#include "models/stored_fields.h"
#include "utils/calendar_days.h"
#include "utils/pence.h"
#include "utils/sales/daily_sales.h"

namespace ravelin {

const state::NotifierProvider<SalesHistoryNotifier> salesHistoryProvider(QStringLiteral("salesHistoryProvider"));

SalesHistoryNotifier::SalesHistoryNotifier()
    : DailySalesNotifier<double>({kDataKey, kCachedAtKey, kStoreUrlKey, kBackfilledKey, QStringLiteral("sales-history-cache"),
        &encodeDailySales, &decodeDailySales})
{
}

double SalesHistoryNotifier::forecastFor(const QDateTime& date, const SalesHistory& history)
{
    const QDateTime day = CalendarDays::dayOf(date.toLocalTime());
    const int weekday = day.date().dayOfWeek();
    if (weekday == Qt::Monday)
        return 0;
    qint64 sum = 0;
    qint64 found = 0;
    // Summing whole pence keeps the total exact, where adding pounds as doubles would gather
    // rounding errors. Days of 100.00, 0 and 50.00 pounds give 15000 pence over 3 days, so 50.00.
    const auto count = [&](double pounds) {
        sum = pence::add(sum, pence::fromPounds(pounds));
        ++found;
    };
    for (const int weeksBack : {52, 51, 50}) {
        const auto entry = history.constFind(CalendarDays::addDays(day, -7 * weeksBack));
        if (entry != history.constEnd())
            count(*entry);
    }
    // One held day out of the three is enough to skip this wider search.
    if (found == 0) {
        for (auto entry = history.cbegin(); entry != history.cend(); ++entry) {
            if (entry.key().toLocalTime().date().dayOfWeek() == weekday)
                count(entry.value());
        }
    }
    return found == 0 ? 0 : double(sum) / double(found) / 100;
}

QCoro::Task<SalesHistory> SalesHistoryNotifier::fetch(
    state::ProviderContainer& container, std::shared_ptr<ShopifySalesApi> api, SalesHistory base)
{
    QPointer<SalesHistoryNotifier> self(this);
    // Taken once, so the start and the end of the range rest on the same moment even if the reads
    // below run past midnight.
    const QDateTime now = container.read(clockProvider)();
    const QStringList keys{kFirstOrderDateKey, kBackfilledKey};
    const QVariantList stored = co_await readKeys(container, keys);
    // The notifier can be destroyed while the read is suspended, and its members must not be
    // touched after that.
    if (!self)
        throw programClosing();
    const std::optional<QDateTime> floor = co_await firstOrderDay(container, api, stored[0]);
    const bool backfilled = stored[1].toBool();
    // Until the backfill is done an empty history stands in for the kept one, so that its newest
    // day cannot shorten the range and leave the older days unread.
    const QDateTime start = backfilled ? incrementalFetchFrom(base, now, floor) : incrementalFetchFrom(SalesHistory(), now, floor);
    const SalesHistory fetched = co_await api->fetchDailySalesByDate(start.date(), now.date());
    SalesHistory merged = mergeDailySales(std::move(base), fetched);
    if (!self)
        throw programClosing();
    co_await self->save(container, merged, api->storeUrl());
    co_return merged;
}

QCoro::Task<SalesHistory> SalesHistoryNotifier::fetchSince(
    state::ProviderContainer&, std::shared_ptr<ShopifySalesApi> api, QDateTime since)
{
    co_return co_await api->fetchDailySalesSince(since);
}

QCoro::Task<std::optional<QDateTime>> SalesHistoryNotifier::firstOrderDay(
    state::ProviderContainer& container, std::shared_ptr<ShopifySalesApi> api, QVariant stored)
{
    if (stored.isValid()) {
        co_return stored::isoTime(stored.toString());
    }
    QPointer<SalesHistoryNotifier> self(this);
    // Copied before the wait, because the handler below may run when the notifier is gone.
    const QString source = keys().source;
    std::optional<QDateTime> day;
    try {
        day = co_await api->fetchFirstOrderDate();
    } catch (...) {
        // The failure is recorded but not passed on: the fetch goes ahead without a first-order
        // day.
        platform::CrashLog::record(QStringLiteral("The day of the store's first order could not be read: ")
                + errorMessage(std::current_exception()),
            QString(), source);
        co_return std::nullopt;
    }
    // A store without orders leaves nothing stored, so the next fetch asks again.
    if (day && self) {
        QList<std::pair<QString, QVariant>> values{{kFirstOrderDateKey, stored::isoText(*day)}};
        co_await self->write(container, std::move(values));
    }
    co_return day;
}

} // namespace ravelin
