/*
 * Answers the orders screen's filter, sort and grouping requests from facts computed once per
 * loaded list. The index's constructor derives status bits, flags, location groups and four sorted
 * position lists; each view call then picks one sorted list, drops the orders that fail the filter
 * and, if asked, deals the rest into location buckets. Results are positions in the shared order
 * list, so they have meaning only together with that list. The free functions supply the texts and
 * store searches that go with a filter.
 */
#include "utils/orders/orders_view.h"

#include <QDateTime>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <limits>
#include <numeric>

namespace ravelin {

namespace {

const QString kShortDate = QStringLiteral("dd/MM/yyyy");

// Expects the status already in upper case. A partial refund counts like a full one, which takes
// such an order out of the unfulfilled and unpaid filters and marks it as settled.
bool isRefundedOrVoided(const QString& financial)
{
    return financial == u"REFUNDED" || financial == u"PARTIALLY_REFUNDED" || financial == u"VOIDED";
}

// The enumerator's position is the bit number: all is 1, unfulfilled 2, scheduled 4, unpaid 8,
// fulfilled 16. A quint8 has room for eight filters.
quint8 bit(OrderFilter filter) { return quint8(1u << int(filter)); }

// One order can pass several filters at once: with no fulfilment status and payment PENDING it
// gets 1 + 2 + 8 = 11. A paid order IN_PROGRESS gets just 1 and shows under "All" alone.
quint8 statusBits(const ShopifyOrder& order)
{
    const QString fulfilment = order.displayFulfillmentStatus.toUpper();
    const QString financial = order.displayFinancialStatus.toUpper();
    quint8 bits = bit(OrderFilter::all);
    const bool open = fulfilment.isEmpty() || fulfilment == u"UNFULFILLED" || fulfilment == u"OPEN"
        || fulfilment == u"PENDING_FULFILLMENT";
    if (open && !isRefundedOrVoided(financial))
        bits |= bit(OrderFilter::unfulfilled);
    if (fulfilment == u"ON_HOLD")
        bits |= bit(OrderFilter::scheduled);
    if (financial != u"PAID" && !isRefundedOrVoided(financial))
        bits |= bit(OrderFilter::unpaid);
    if (fulfilment == u"FULFILLED")
        bits |= bit(OrderFilter::fulfilled);
    return bits;
}

// The names an order is grouped and offered under: its fulfilment locations, else its
// primary one.
QStringList locationsOf(const ShopifyOrder& order)
{
    if (!order.fulfillmentLocationNames.isEmpty())
        return order.fulfillmentLocationNames;
    if (order.fulfillmentLocationName)
        return {*order.fulfillmentLocationName};
    return {};
}

} // namespace

QString orderFilterLabel(OrderFilter filter)
{
    switch (filter) {
    case OrderFilter::all:
        return QStringLiteral("All");
    case OrderFilter::unfulfilled:
        return QStringLiteral("Unfulfilled");
    case OrderFilter::scheduled:
        return QStringLiteral("Scheduled");
    case OrderFilter::unpaid:
        return QStringLiteral("Unpaid");
    case OrderFilter::fulfilled:
        break;
    }
    return QStringLiteral("Fulfilled");
}

// Unpaid and scheduled have no search of their own here; their orders are picked out of the loaded
// ones by the status bits.
std::optional<QString> orderFilterQuery(OrderFilter filter)
{
    if (filter == OrderFilter::unfulfilled)
        return QStringLiteral("fulfillment_status:unshipped");
    if (filter == OrderFilter::fulfilled)
        return QStringLiteral("fulfillment_status:shipped");
    return std::nullopt;
}

QString ordersListTitle(OrderFilter filter)
{
    const QString what = filter == OrderFilter::all ? QStringLiteral("All Orders") : orderFilterLabel(filter) + QStringLiteral(" Orders");
    return QStringLiteral("Kestrel — ") + what;
}

QStringList activeFilterLabels(const OrdersFilter& filter, const std::optional<OrderDateRange>& range)
{
    QStringList labels;
    // Unfulfilled is the default, so it gets no label, whereas "All" does because it departs from
    // the default.
    if (filter.status != OrderFilter::unfulfilled)
        labels.append(filter.status == OrderFilter::all ? QStringLiteral("All orders") : orderFilterLabel(filter.status));
    if (filter.locationFilter)
        labels.append(QStringLiteral("Location: ") + *filter.locationFilter);
    if (filter.hideSettled)
        labels.append(QStringLiteral("Active only"));
    if (filter.hideTastings)
        labels.append(QStringLiteral("Hide tastings"));
    if (range)
        labels.append(range->start.toString(kShortDate) + QStringLiteral(" – ") + range->end.toString(kShortDate));
    return labels;
}

// The pointer must not be null, as it is dereferenced at once. The list has to stay unchanged
// while the index lives, because facts_ and the sorted lists refer to orders by position.
OrdersIndex::OrdersIndex(std::shared_ptr<const QList<ShopifyOrder>> orders) : orders_(std::move(orders))
{
    const QList<ShopifyOrder>& list = *orders_;
    facts_.resize(size_t(list.size()));
    QSet<QString> names;
    bool unplaced = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ShopifyOrder& order = list[i];
        Facts& facts = facts_[size_t(i)];
        facts.createdMs = order.createdAt.toMSecsSinceEpoch();
        facts.statuses = statusBits(order);
        facts.settled = order.closed || isRefundedOrVoided(order.displayFinancialStatus.toUpper());
        // One matching line is enough to mark the whole order as a tasting, even if its other
        // lines are ordinary goods.
        facts.tasting = std::any_of(order.lineItems.begin(), order.lineItems.end(), [](const OrderLineItem& line) {
            return line.productType && line.productType->toLower().startsWith(QLatin1String("tasting event"));
        });
        const QStringList at = locationsOf(order);
        for (const QString& name : at)
            names.insert(name);
        unplaced = unplaced || at.isEmpty();
    }
    // A set has no fixed order, so the names are sorted. The empty name is removed here, which
    // keeps it out of the location row, and returns as the last group only if some order needs it.
    locationNames_ = QStringList(names.begin(), names.end());
    locationNames_.removeAll(QString());
    std::sort(locationNames_.begin(), locationNames_.end());
    groupNames_ = locationNames_;
    if (unplaced || names.contains(QString()))
        groupNames_.append(QString());
    // Each name looked up below was collected in the first pass, so it is in this map and the
    // lookup's default of 0 is not relied on.
    QMap<QString, int> groupOf;
    for (int g = 0; g < groupNames_.size(); ++g)
        groupOf.insert(groupNames_[g], g);
    // The rank of each order's primary location name, the absent one first.
    QStringList primaries;
    for (const ShopifyOrder& order : list)
        primaries.append(order.fulfillmentLocationName.value_or(QString()));
    // With primaries York, none, Bath, York the distinct sorted names are "", Bath, York, so the
    // ranks are 2, 0, 1, 2. Comparing these numbers spares the sorts repeated string comparisons.
    QStringList primaryNames = primaries;
    std::sort(primaryNames.begin(), primaryNames.end());
    primaryNames.erase(std::unique(primaryNames.begin(), primaryNames.end()), primaryNames.end());
    std::vector<int> primaryRank(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QStringList at = locationsOf(list[i]);
        for (const QString& name : at.isEmpty() ? QStringList{QString()} : at) {
            const int group = groupOf.value(name);
            // Guards against a location listed twice, which would put the order into the same
            // bucket twice.
            if (!facts_[size_t(i)].groups.contains(group))
                facts_[size_t(i)].groups.append(group);
        }
        primaryRank[size_t(i)] = int(std::lower_bound(primaryNames.begin(), primaryNames.end(), primaries[i]) - primaryNames.begin());
    }
    for (int grouped = 0; grouped < 2; ++grouped) {
        for (int ascending = 0; ascending < 2; ++ascending) {
            std::vector<int>& order = sorted_[grouped][ascending];
            order.resize(facts_.size());
            std::iota(order.begin(), order.end(), 0);
            // A stable sort keeps orders with equal times in their loaded sequence, in both
            // directions. Ascending affects the date alone; locations run by rising rank either
            // way.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                if (grouped && primaryRank[size_t(a)] != primaryRank[size_t(b)])
                    return primaryRank[size_t(a)] < primaryRank[size_t(b)];
                const qint64 ta = facts_[size_t(a)].createdMs;
                const qint64 tb = facts_[size_t(b)].createdMs;
                return ascending ? ta < tb : ta > tb;
            });
        }
    }
}

OrdersView OrdersIndex::view(const OrdersFilter& filter, const std::optional<OrderDateRange>& range) const
{
    // Without a range the limits are the widest possible, so the same comparison serves both
    // cases.
    qint64 fromMs = std::numeric_limits<qint64>::min();
    qint64 toMs = std::numeric_limits<qint64>::max();
    if (range) {
        // The days are local but the stored times are epoch milliseconds, so the limits are
        // converted. At UTC+1, a range starting on 2 June begins at 23:00 UTC on 1 June.
        fromMs = QDateTime(range->start, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
        toMs = QDateTime(range->end, QTime(23, 59, 59), Qt::LocalTime).toMSecsSinceEpoch();
    }
    const quint8 wanted = bit(filter.status);
    OrdersView view;
    // The choice of sorted list settles the sequence, and the loop below only leaves orders out,
    // so no sorting happens per call.
    const std::vector<int>& order = sorted_[filter.groupByLocation ? 1 : 0][filter.dateSort == DateSort::dateAsc ? 1 : 0];
    view.shown.reserve(qsizetype(order.size()));
    for (const int i : order) {
        const Facts& facts = facts_[size_t(i)];
        if (!(facts.statuses & wanted) || facts.createdMs < fromMs || facts.createdMs > toMs)
            continue;
        if (filter.locationFilter && !(*orders_)[i].isFulfilledAt(*filter.locationFilter))
            continue;
        if ((filter.hideSettled && facts.settled) || (filter.hideTastings && facts.tasting))
            continue;
        view.shown.append(i);
    }
    if (!filter.groupByLocation)
        return view;
    // An order at two locations enters both buckets yet stands once in the shown list, so group
    // sizes can add up to more than the number shown. Within a bucket the sequence of the shown
    // list is kept.
    std::vector<QList<int>> buckets(size_t(groupNames_.size()));
    for (const int i : view.shown) {
        for (const int group : facts_[size_t(i)].groups)
            buckets[size_t(group)].append(i);
    }
    // Groups left empty by the filter are dropped. A bucket is moved from only here, after its
    // emptiness has been checked.
    for (qsizetype g = 0; g < groupNames_.size(); ++g) {
        if (!buckets[size_t(g)].isEmpty())
            view.groups.append(OrderGroup{groupNames_[g], std::move(buckets[size_t(g)])});
    }
    return view;
}

} // namespace ravelin
