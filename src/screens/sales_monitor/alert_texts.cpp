/*
 * Turns the sales monitor's numbers into short display texts, finds the line of a sale with the
 * lowest stock, and holds the choices offered for its settings. The functions keep no state, apart
 * from the choice lists, which are built on first use and returned by reference. A negative stock
 * means unknown here and must not be compared as if it were a low number.
 */
#include "screens/sales_monitor/alert_texts.h"

#include <QLocale>

#include <algorithm>

namespace ravelin::sales {

// Units are cut, not rounded: 119 seconds gives 1 min ago and 7199 gives 1 hr ago. From 86400
// seconds on the moment itself is shown, counted back from now. A negative age reads as just now.
QString formatAgo(qint64 seconds, const QDateTime& now)
{
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return QStringLiteral("%1 min ago").arg(seconds / 60);
    if (seconds < 24 * 3600)
        return QStringLiteral("%1 hr ago").arg(seconds / 3600);
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(now.addSecs(-seconds), QStringLiteral("d MMM HH:mm"));
}

QString formatInterval(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1s").arg(seconds);
    if (seconds >= 3600)
        return QStringLiteral("%1 hr").arg(seconds / 3600);
    return QStringLiteral("%1 min").arg(seconds / 60);
}

QString newSalesText(int count) { return QStringLiteral("%1 new sale%2").arg(count).arg(count == 1 ? "" : "s"); }

QString moreAlertsText(int beyond) { return QStringLiteral("+ %1 more \u2014 tap to view all").arg(beyond); }

QString alertRowText(const QString& orderName, const QList<SaleAlertItem>& visible)
{
    // A single item shows its title alone, without order name or quantity. Otherwise quantities
    // are summed, so items of 2 and 1 give 3 bottles.
    if (visible.size() == 1)
        return visible.first().displayTitle();
    qint64 bottles = 0;
    for (const SaleAlertItem& item : visible)
        bottles += item.quantity;
    return QStringLiteral("%1 \u00b7 %2 bottle%3").arg(orderName).arg(bottles).arg(bottles == 1 ? "" : "s");
}

QString stockChipText(qint64 stock)
{
    if (stock < 0)
        return QStringLiteral("? at shop");
    if (stock == 0)
        return QStringLiteral("OOS");
    return QStringLiteral("%1 left").arg(stock);
}

QString moveButtonText(int ticked, int offered)
{
    if (ticked == offered)
        return QStringLiteral("Move All");
    return QStringLiteral("Move %1 Item%2").arg(ticked).arg(ticked == 1 ? "" : "s");
}

// Returns an index into visible, considering only items with a variant. Known stock wins over
// unknown and the first of equals is kept: stocks -1, 4, 0, 0 give index 2. If all are unknown it
// is the first item with a variant; without variants there is no result.
std::optional<qsizetype> worstItem(const QList<SaleAlertItem>& visible)
{
    std::optional<qsizetype> lowest;
    std::optional<qsizetype> firstWithVariant;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const SaleAlertItem& item = visible[i];
        if (!item.variantId)
            continue;
        if (!firstWithVariant)
            firstWithVariant = i;
        if (item.shopStock >= 0 && (!lowest || item.shopStock < visible[*lowest].shopStock))
            lowest = i;
    }
    return lowest ? lowest : firstWithVariant;
}

// Unlike worstItem this also counts items without a variant, so the two can point to different
// lines. The result is -1 when no stock is known.
qint64 worstStock(const QList<SaleAlertItem>& visible)
{
    qint64 worst = -1;
    for (const SaleAlertItem& item : visible) {
        if (item.shopStock >= 0 && (worst < 0 || item.shopStock < worst))
            worst = item.shopStock;
    }
    return worst;
}

const QList<SettingChoice>& lookbackChoices()
{
    // Values are hours, except that 0 stands for since midnight.
    static const QList<SettingChoice> choices{{"Today (since midnight)", 0}, {"Last 2 hours", 2}, {"Last 4 hours", 4},
        {"Last 8 hours", 8}, {"Last 12 hours", 12}, {"Last 24 hours", 24}, {"Last 2 days", 48}, {"Last 7 days", 168}};
    return choices;
}

const QList<SettingChoice>& pollIntervalChoices()
{
    static const QList<SettingChoice> choices{{"30 seconds", 30}, {"1 minute", 60}, {"2 minutes", 120}, {"5 minutes", 300}};
    return choices;
}

const QList<SettingChoice>& outOfHoursIntervalChoices()
{
    static const QList<SettingChoice> choices{{"15 minutes", 900}, {"30 minutes", 1800}, {"1 hour", 3600}, {"2 hours", 7200}};
    return choices;
}

const QList<SettingChoice>& reminderIntervalChoices()
{
    static const QList<SettingChoice> choices{
        {"2 minutes", 120}, {"5 minutes", 300}, {"10 minutes", 600}, {"15 minutes", 900}, {"30 minutes", 1800}};
    return choices;
}

const QList<SettingChoice>& reminderMaxChoices()
{
    // Here 0 means no limit, not no reminders.
    static const QList<SettingChoice> choices{{"1 time", 1}, {"2 times", 2}, {"3 times", 3}, {"5 times", 5}, {"Unlimited", 0}};
    return choices;
}

// A stored value that is not offered, such as 45 among the poll intervals, is shown as the
// fallback; the stored setting itself is not changed.
qint64 shownChoice(const QList<SettingChoice>& choices, qint64 stored, qint64 fallback)
{
    const bool offered = std::any_of(choices.begin(), choices.end(), [&](const SettingChoice& c) { return c.value == stored; });
    return offered ? stored : fallback;
}

} // namespace ravelin::sales
