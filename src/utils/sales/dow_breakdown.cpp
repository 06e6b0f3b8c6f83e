/*
 * Turns daily sales by channel into weekday averages, seasonal averages and the split between shop
 * and online. dowRangeOf gives a pair of ends that the other functions can take. buildDowBreakdown
 * walks the calendar between two ends, and buildSeasonalOverlay runs it once per season, while
 * channelShares walks only the stored records. They all take their amounts from dowChannelPence,
 * so a change to what counts as a shop sale reaches every figure.
 */
#include "utils/sales/dow_breakdown.h"

#include "utils/calendar_days.h"
#include "utils/pence.h"

#include <cmath>

namespace ravelin {

namespace {

const std::array<const char*, 7> kDowNames = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

qint64 dowShopPence(const DailyChannelSales& day)
{
    // Each channel is turned into pence before it is added, so the sum never runs over pounds held
    // as doubles.
    qint64 sum = 0;
    for (double amount : {day.shopifyPos, day.barTab, day.posSale, day.appOther, day.unknown})
        sum = pence::add(sum, pence::fromPounds(amount));
    return sum;
}

} // namespace

int dowWindowDays(DowWindow window)
{
    switch (window) {
    case DowWindow::last90: return 90;
    case DowWindow::last12Months: return 365;
    case DowWindow::last24Months: return 730;
    // dowRangeOf tests for this 0 and then leaves the start at the oldest record.
    case DowWindow::everything: return 0;
    }
    return 0;
}

QString dowWindowLabel(DowWindow window)
{
    switch (window) {
    case DowWindow::last90: return QStringLiteral("Last 90 days");
    case DowWindow::last12Months: return QStringLiteral("Last 12 months");
    case DowWindow::last24Months: return QStringLiteral("Last 2 years");
    case DowWindow::everything: return QStringLiteral("All history");
    }
    return {};
}

QString dowChannelLabel(DowChannel channel)
{
    switch (channel) {
    case DowChannel::shop: return QStringLiteral("Shop");
    case DowChannel::online: return QStringLiteral("Online");
    case DowChannel::all: return QStringLiteral("All sales");
    }
    return {};
}

qint64 dowChannelPence(const DailyChannelSales& day, DowChannel channel)
{
    switch (channel) {
    case DowChannel::shop: return dowShopPence(day);
    case DowChannel::online: return pence::fromPounds(day.online);
    case DowChannel::all: return pence::add(dowShopPence(day), pence::fromPounds(day.online));
    }
    return 0;
}

QString seasonLabel(Season season)
{
    switch (season) {
    case Season::festive: return QStringLiteral("Festive");
    case Season::summer: return QStringLiteral("Summer");
    case Season::rest: return QStringLiteral("Rest");
    }
    return {};
}

Season seasonOf(int month)
{
    if (month >= 11)
        return Season::festive;
    if (month >= 6 && month <= 8)
        return Season::summer;
    return Season::rest;
}

std::optional<DowStat> DowBreakdown::bestDay() const
{
    std::optional<DowStat> best;
    for (const DowStat& stat : stats) {
        if (stat.days == 0)
            continue;
        // Averages are compared, not totals, as a range can hold one weekday more often than
        // another. The strict comparison keeps Monday ahead of an equal Tuesday.
        if (!best || stat.averagePence() > best->averagePence())
            best = stat;
    }
    if (best && best->averagePence() > 0)
        return best;
    return std::nullopt;
}

std::optional<DowRange> dowRangeOf(const ChannelDays& history, DowWindow window)
{
    if (history.isEmpty())
        return std::nullopt;
    const QDateTime to = history.lastKey();
    QDateTime from = history.firstKey();
    if (const int days = dowWindowDays(window); days != 0) {
        // One day less than the window, as both ends count: 90 days ending on 31 March of a
        // non-leap year start 89 days back, on 1 January.
        const QDateTime start = CalendarDays::addDays(to, -(days - 1));
        if (start >= from)
            from = start;
    }
    return DowRange{from, to};
}

DowBreakdown buildDowBreakdown(
    DowChannel channel, const QDateTime& from, const ChannelDays& history, const QDateTime& to, std::optional<Season> season)
{
    DowBreakdown breakdown;
    // All seven are made up front, in order, so that weekday - 1 is a valid index below even when
    // the range is empty.
    for (int weekday = 1; weekday <= 7; ++weekday)
        breakdown.stats.append(DowStat{weekday});
    const QDate last = CalendarDays::dayOf(to).date();
    // Steps through dates rather than records, so a day with no record still adds to its weekday's
    // count.
    for (QDate date = CalendarDays::dayOf(from).date(); date <= last; date = date.addDays(1)) {
        if (season && seasonOf(date.month()) != *season)
            continue;
        // Records are found only under local midnight of their date, so the history must be keyed
        // that way.
        const auto found = history.constFind(QDateTime(date, QTime(0, 0)));
        const qint64 amount = found == history.cend() ? 0 : dowChannelPence(found.value(), channel);
        DowStat& stat = breakdown.stats[date.dayOfWeek() - 1];
        stat.totalPence = pence::add(stat.totalPence, amount);
        ++stat.days;
        // A day whose refunds outweigh its sales counts here too, and its negative amount still
        // lowers the total.
        if (amount <= 0)
            ++stat.zeroDays;
    }
    return breakdown;
}

QList<SeasonalDowRow> buildSeasonalOverlay(
    DowChannel channel, const QDateTime& from, const ChannelDays& history, const QDateTime& to)
{
    QList<SeasonalDowRow> rows;
    for (int weekday = 1; weekday <= 7; ++weekday)
        rows.append(SeasonalDowRow{weekday});
    for (Season season : kSeasons) {
        const DowBreakdown breakdown = buildDowBreakdown(channel, from, history, to, season);
        for (const DowStat& stat : breakdown.stats) {
            // A season without this weekday in the range gets no entry, which keeps it apart from
            // a real average of 0.
            if (stat.days >= 1)
                rows[stat.weekday - 1].averagesPence.insert(season, stat.averagePence());
        }
    }
    return rows;
}

std::optional<ChannelShares> channelShares(const ChannelDays& history, const QDateTime& from, const QDateTime& to)
{
    const QDateTime first = CalendarDays::dayOf(from);
    const QDateTime last = CalendarDays::dayOf(to);
    qint64 online = 0;
    qint64 shop = 0;
    // Days without a record add nothing to a sum, so walking the records is enough here.
    for (auto day = history.lowerBound(first); day != history.cend() && day.key() <= last; ++day) {
        online = pence::add(online, dowChannelPence(day.value(), DowChannel::online));
        shop = pence::add(shop, dowChannelPence(day.value(), DowChannel::shop));
    }
    const qint64 sum = pence::add(online, shop);
    // Also keeps the division below from a zero sum. With 3000 pence online and 9000 in the shop
    // the shares are 0.25 and 0.75.
    if (sum <= 0)
        return std::nullopt;
    return ChannelShares{double(online) / double(sum), double(shop) / double(sum)};
}

// Each share is rounded on its own, so a pair can show 101 in total: 0.125 and 0.875 give 13 and
// 88.
int sharePercent(double share) { return int(std::round(share * 100)); }

// Takes 1 to 7; at() throws for anything else.
QString weekdayName(int weekday) { return QLatin1String(kDowNames.at(std::size_t(weekday - 1))); }

QString weekdayShortName(int weekday) { return weekdayName(weekday).left(3); }

} // namespace ravelin
