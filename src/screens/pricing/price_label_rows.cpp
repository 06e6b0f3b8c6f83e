/*
 * Builds the texts and the row order of the price label lists from a queue it only reads.
 * pendingEntries and archivedList divide the queue by label status, so an entry lands in exactly
 * one of them. Both work on places in the queue first and copy the entries at the end, once their
 * order is known. The text functions hold no state and can be called in any order.
 */
#include "screens/pricing/price_label_rows.h"

#include "utils/money_text.h"
#include "utils/pence.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace ravelin::pricing {

PriceChangeText priceChangeText(double oldPrice, double newPrice)
{
    // Both prices become whole pence before they are compared, so the difference is an exact sum
    // of integers. 20.00 to 18.50 is 2000 to 1850, giving "(£1.50)"; the other way round gives
    // "(+£1.50)". Equal prices are not a rise.
    const qint64 before = pence::fromPounds(oldPrice);
    const qint64 after = pence::fromPounds(newPrice);
    const bool rise = after > before;
    return {money::pounds(before) + QStringLiteral(" \u2192 ") + money::pounds(after),
        QStringLiteral("(") + (rise ? QStringLiteral("+") : QString()) + money::pounds(std::abs(after - before))
            + QStringLiteral(")"),
        rise};
}

QString labelTitle(const PriceLabelChange& change)
{
    if (change.variantTitle && !change.variantTitle->isEmpty() && *change.variantTitle != QLatin1String("Default Title"))
        return change.productName + QStringLiteral(" \u00b7 ") + *change.variantTitle;
    return change.productName;
}

QString modeLabel(PriceUpdateMode mode)
{
    return mode == PriceUpdateMode::compareAtRrp ? QStringLiteral("Compare at RRP") : QStringLiteral("Sell at RRP");
}

QString labelDate(const std::optional<QDateTime>& at)
{
    if (!at || !at->isValid())
        return QStringLiteral("\u2014");
    // The locale is fixed, so month names stay English whatever language the system uses.
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(at->date(), QStringLiteral("d MMM yyyy"));
}

QList<PriceLabelChange> pendingEntries(const QList<PriceLabelChange>& queue)
{
    // The order is worked out on the places of the entries, and each entry is copied
    // once, to its place.
    std::vector<qsizetype> places;
    places.reserve(size_t(queue.size()));
    for (qsizetype at = 0; at < queue.size(); ++at) {
        if (queue[at].labelStatus != PriceLabelStatus::acknowledged)
            places.push_back(at);
    }
    // The sort is stable, so entries of the same kind and the same time keep the queue's order.
    std::stable_sort(places.begin(), places.end(), [&queue](qsizetype a, qsizetype b) {
        const PriceLabelChange& first = queue[a];
        const PriceLabelChange& second = queue[b];
        // The kind settles the order before the time does: an old new product still comes ahead of
        // today's price change.
        if (first.isNewProduct != second.isNewProduct)
            return first.isNewProduct;
        return first.changedAt > second.changedAt;
    });
    QList<PriceLabelChange> pending;
    pending.reserve(qsizetype(places.size()));
    for (qsizetype at : places)
        pending.append(queue[at]);
    return pending;
}

QString pendingSummary(const QList<PriceLabelChange>& pending)
{
    const auto newProducts = std::count_if(
        pending.begin(), pending.end(), [](const PriceLabelChange& change) { return change.isNewProduct; });
    // Whatever is not a new product counts as a price change, so the two parts add up to the whole
    // list. An empty list gives an empty text.
    const auto changes = pending.size() - newProducts;
    QStringList parts;
    if (newProducts > 0)
        parts.append(QString::number(newProducts) + (newProducts == 1 ? " new product" : " new products"));
    if (changes > 0)
        parts.append(QString::number(changes) + (changes == 1 ? " price change" : " price changes"));
    return parts.join(QStringLiteral(" \u00b7 "));
}

ArchivedList archivedList(const QList<PriceLabelChange>& queue)
{
    // Grouped by year and month, each month's heading written once.
    struct Group {
        int year;
        int month;
        // Places in the queue, in the order they were met.
        QList<qsizetype> at;
    };
    QList<Group> groups;
    qsizetype count = 0;
    for (qsizetype at = 0; at < queue.size(); ++at) {
        const PriceLabelChange& change = queue[at];
        if (change.labelStatus != PriceLabelStatus::acknowledged)
            continue;
        const QDate date = change.changedAt.date();
        // The queue need not be sorted by month. Entries from March, February and March again give
        // one March group of two, then February.
        auto group = std::find_if(groups.begin(), groups.end(),
            [&](const Group& g) { return g.year == date.year() && g.month == date.month(); });
        if (group == groups.end()) {
            groups.append(Group{date.year(), date.month(), {}});
            // Appending may move the list's storage, so the iterator is taken again from the end.
            group = groups.end() - 1;
        }
        group->at.append(at);
        ++count;
    }
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    ArchivedList list;
    list.entries.reserve(count);
    list.rows.reserve(count + groups.size());
    for (const Group& group : std::as_const(groups)) {
        const QString heading = english.toString(QDate(group.year, group.month, 1), QStringLiteral("MMMM yyyy"));
        list.rows.append(ArchivedRow{heading, -1});
        for (qsizetype at : group.at) {
            // The size is read before the entry is appended, so it is the place that entry is
            // about to take. Two March entries and one from February give rows with -1, 0, 1, -1,
            // 2.
            list.rows.append(ArchivedRow{heading, list.entries.size()});
            list.entries.append(queue[at]);
        }
    }
    return list;
}

} // namespace ravelin::pricing
