#include "utils/sales/sales_report.h"

#include "utils/cost_estimate.h"
#include "utils/pence.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace ravelin {

namespace {

const QString kReportDefaultTitle = QStringLiteral("Default Title");
const QString kUncategorised = QStringLiteral("Uncategorised");
const QString kUnknownVendor = QStringLiteral("Unknown");
constexpr std::array<const char*, 3> kStreamLabels = {"Shop", "Bar", "Online"};

const QString& orEmpty(const std::optional<QString>& text)
{
    static const QString empty;
    return text ? *text : empty;
}

struct LineAmounts {
    qint64 units = 0;
    qint64 revenue = 0;
    qint64 cost = 0;
    qint64 discounts = 0;
};

void addTo(SalesGroup& group, const LineAmounts& line)
{
    group.units = pence::add(group.units, line.units);
    group.revenuePence = pence::add(group.revenuePence, line.revenue);
    group.costPence = pence::add(group.costPence, line.cost);
    group.discountsPence = pence::add(group.discountsPence, line.discounts);
}

// One breakdown while it is built: its groups in the order first seen, and for each the
// last order counted, so an order with several lines in a group counts once. A group is
// found by its key once and then added to by its place.
class GroupsBuilder {
public:
    void reserve(qsizetype groups)
    {
        index_.reserve(groups);
        groups_.reserve(groups);
        lastOrder_.reserve(groups);
    }

    // The place of the key's group, made with the label `label` gives (called only then).
    template <typename Label>
    int placeOf(const QString& key, Label label, const std::optional<QString>& subLabel)
    {
        auto found = index_.constFind(QStringView(key));
        if (found == index_.constEnd()) {
            groups_.append(SalesGroup{key, label(), subLabel});
            lastOrder_.append(-1);
            found = index_.insert(QStringView(groups_.back().key), int(groups_.size() - 1));
        }
        return *found;
    }

    void add(int place, const LineAmounts& line, int order)
    {
        SalesGroup& group = groups_[place];
        if (lastOrder_[place] != order) {
            lastOrder_[place] = order;
            ++group.orders;
        }
        addTo(group, line);
    }

    // Highest revenue first, groups of equal revenue in the order first seen.
    QList<SalesGroup> ranked() &&
    {
        std::vector<std::pair<qint64, int>> order;
        order.reserve(size_t(groups_.size()));
        for (int i = 0; i < groups_.size(); ++i)
            order.emplace_back(groups_[i].revenuePence, i);
        std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
        QList<SalesGroup> ranked;
        ranked.reserve(groups_.size());
        for (const auto& [revenue, i] : order)
            ranked.append(std::move(groups_[i]));
        return ranked;
    }

    QList<SalesGroup> byKey() &&
    {
        std::sort(groups_.begin(), groups_.end(), [](const SalesGroup& a, const SalesGroup& b) { return a.key < b.key; });
        return std::move(groups_);
    }

private:
    // By views of the groups' own keys, whose text stays put as the list grows.
    QHash<QStringView, int> index_;
    QList<SalesGroup> groups_;
    QList<int> lastOrder_;
};

const QString& categoryOf(const SalesLineMeta& meta, const OrderLineItem& line)
{
    if (meta.productType && !meta.productType->isEmpty())
        return *meta.productType;
    if (line.productType && !line.productType->isEmpty())
        return *line.productType;
    return kUncategorised;
}

const QString& vendorOf(const SalesLineMeta& meta)
{
    return meta.vendor && !meta.vendor->isEmpty() ? *meta.vendor : kUnknownVendor;
}

QString productLabel(const OrderLineItem& line)
{
    const QString& variant = orEmpty(line.variantTitle);
    if (variant.isEmpty() || variant == kReportDefaultTitle)
        return line.title;
    return line.title + QStringLiteral(" \u00b7 ") + variant;
}

const QString& productKey(const OrderLineItem& line)
{
    if (line.sku && !line.sku->isEmpty())
        return *line.sku;
    if (line.variantId && !line.variantId->isEmpty())
        return *line.variantId;
    return line.title;
}

bool isFulfilled(const ShopifyOrder& order)
{
    return order.displayFulfillmentStatus.compare(QLatin1String("FULFILLED"), Qt::CaseInsensitive) == 0;
}

} // namespace

SalesLineMetaLookup salesLineMetaLookup(
    const Catalogue& catalogue, const BarIdentity& barIdentity, const BarPricingConfig& barPricing)
{
    const BarMatcher bar(barIdentity);
    SalesLineMetaLookup lookup;
    for (const ProductRecord& product : catalogue) {
        const bool isBar = bar.isBarTitle(product->title) || bar.hasBarTag(product->tags);
        for (const ProductVariant& variant : product->variants) {
            const double price = poundsOf(variant.price);
            const double unitCost =
                variant.unitCost ? *variant.unitCost : estimateCostFromPrice(price, isBar, barPricing).value_or(0);
            lookup.insert(variant.id, SalesLineMeta{product->productType, product->tags, unitCost, product->vendor});
        }
    }
    return lookup;
}

qint64 soldUnitPence(const OrderLineItem& line)
{
    return penceOf(line.soldUnitPrice ? line.soldUnitPrice : line.price);
}

qint64 lineRevenuePence(const OrderLineItem& line)
{
    return pence::add(pence::times(soldUnitPence(line), line.quantity), -pence::fromPounds(line.discountAllocated));
}

SalesLineMeta salesLineMetaFor(const OrderLineItem& line, const SalesLineMetaLookup& lookup,
    const BarMatcher& bar, const BarPricingConfig& barPricing)
{
    if (line.variantId) {
        const auto found = lookup.constFind(*line.variantId);
        if (found != lookup.constEnd())
            return *found;
    }
    const double price = double(soldUnitPence(line)) / 100;
    return SalesLineMeta{line.productType, {},
        estimateCostFromPrice(price, bar.isBarTitle(line.title), barPricing).value_or(0), std::nullopt};
}

SalesReport buildSalesReport(const QList<ShopifyOrder>& orders, const BarIdentity& barIdentity,
    const SalesReportFilter& filter, const std::function<SalesLineMeta(const OrderLineItem&)>& metaFor)
{
    const BarMatcher bar(barIdentity);
    const QSet<RevenueStream> streams(filter.streams.cbegin(), filter.streams.cend());
    const QSet<QString> salespeople(filter.salespeople.cbegin(), filter.salespeople.cend());
    const QSet<QString> productTypes(filter.productTypes.cbegin(), filter.productTypes.cend());
    const QSet<QString> vendors(filter.vendors.cbegin(), filter.vendors.cend());
    const QString needle = filter.trimmedSearch().toLower();

    GroupsBuilder products, people, channels, categories, vendorGroups, buckets;
    qsizetype lineCount = 0;
    for (const ShopifyOrder& order : orders)
        lineCount += order.lineItems.size();
    products.reserve(lineCount);
    SalesReport report;
    // The places of the channels' groups and of the days' buckets, once found.
    std::array<int, 3> streamPlaces;
    streamPlaces.fill(-1);
    QHash<qint64, int> bucketPlaces;
    int lastTotalsOrder = -1;

    for (int orderIndex = 0; orderIndex < orders.size(); ++orderIndex) {
        const ShopifyOrder& order = orders[orderIndex];
        if (filter.fulfilledOnly && isFulfilled(order) != *filter.fulfilledOnly)
            continue;
        const qint64 refunded = pence::fromPounds(order.totalRefunded);
        if (filter.excludeRefunded && refunded > 0)
            continue;
        std::optional<QString> salesperson;
        if (!salespeople.isEmpty()) {
            salesperson = order.salesperson().value_or(kUnattributed);
            if (!salespeople.contains(*salesperson))
                continue;
        }
        report.refundedInPeriodPence = pence::add(report.refundedInPeriodPence, refunded);
        const bool online = order.isOnlineSale();
        // The order's salesperson and bucket groups, found at its first counted line.
        int personPlace = -1;
        int bucketPlace = -1;

        for (const OrderLineItem& line : order.lineItems) {
            const qint64 revenue = lineRevenuePence(line);
            if (line.isGiftCard) {
                report.giftCardsSoldPence = pence::add(report.giftCardsSoldPence, revenue);
                continue;
            }
            const SalesLineMeta meta = metaFor(line);
            const RevenueStream stream = online ? RevenueStream::online
                : bar.hasBarTag(meta.tags) || bar.isBarTitle(line.title) ? RevenueStream::bar
                                                                          : RevenueStream::shop;
            if (!streams.isEmpty() && !streams.contains(stream))
                continue;
            const QString& category = categoryOf(meta, line);
            const QString& vendor = vendorOf(meta);
            if (!productTypes.isEmpty() && !productTypes.contains(category))
                continue;
            if (!vendors.isEmpty() && !vendors.contains(vendor))
                continue;
            if (!needle.isEmpty()) {
                const QString haystack = line.title + u' ' + orEmpty(line.variantTitle) + u' ' + orEmpty(line.sku);
                if (!haystack.toLower().contains(needle))
                    continue;
            }
            const LineAmounts amounts{line.quantity, revenue, pence::fromPounds(meta.unitCost * double(line.quantity)),
                pence::fromPounds(line.discountAllocated)};
            if (personPlace < 0) {
                if (!salesperson)
                    salesperson = order.salesperson().value_or(kUnattributed);
                personPlace = people.placeOf(*salesperson, [&] { return *salesperson; }, std::nullopt);
                const QDate day = bucketStart(filter.grouping, order.createdAt);
                auto found = bucketPlaces.constFind(day.toJulianDay());
                if (found == bucketPlaces.constEnd()) {
                    const QString key = day.toString(Qt::ISODate);
                    found = bucketPlaces.insert(day.toJulianDay(), buckets.placeOf(key, [&] { return key; }, std::nullopt));
                }
                bucketPlace = *found;
            }
            const auto s = static_cast<size_t>(stream);
            if (streamPlaces[s] < 0) {
                const QString key = QString::fromLatin1(kRevenueStreamNames[s]);
                streamPlaces[s] = channels.placeOf(key, [&] { return QString::fromLatin1(kStreamLabels[s]); }, std::nullopt);
            }
            products.add(products.placeOf(productKey(line), [&] { return productLabel(line); }, line.sku), amounts, orderIndex);
            people.add(personPlace, amounts, orderIndex);
            channels.add(streamPlaces[s], amounts, orderIndex);
            categories.add(categories.placeOf(category, [&] { return category; }, std::nullopt), amounts, orderIndex);
            vendorGroups.add(vendorGroups.placeOf(vendor, [&] { return vendor; }, std::nullopt), amounts, orderIndex);
            buckets.add(bucketPlace, amounts, orderIndex);
            addTo(report.totals, amounts);
            if (lastTotalsOrder != orderIndex) {
                lastTotalsOrder = orderIndex;
                ++report.totals.orders;
            }
        }
    }
    report.byProduct = std::move(products).ranked();
    report.bySalesperson = std::move(people).ranked();
    report.byStream = std::move(channels).ranked();
    report.byCategory = std::move(categories).ranked();
    report.byVendor = std::move(vendorGroups).ranked();
    report.byBucket = std::move(buckets).byKey();
    return report;
}

SalesFilterOptions salesFilterOptions(const QList<ShopifyOrder>& orders, const SalesLineMetaLookup& lookup)
{
    QSet<QString> people, categories, vendors;
    for (const ShopifyOrder& order : orders) {
        people.insert(order.salesperson().value_or(kUnattributed));
        for (const OrderLineItem& line : order.lineItems) {
            if (line.isGiftCard)
                continue;
            const auto found = line.variantId ? lookup.constFind(*line.variantId) : lookup.constEnd();
            const SalesLineMeta meta = found == lookup.constEnd() ? SalesLineMeta() : *found;
            categories.insert(categoryOf(meta, line));
            vendors.insert(vendorOf(meta));
        }
    }
    auto sorted = [](const QSet<QString>& values) {
        QStringList list(values.cbegin(), values.cend());
        std::sort(list.begin(), list.end());
        return list;
    };
    SalesFilterOptions options{sorted(categories), sorted(people), sorted(vendors)};
    if (options.salespeople.removeAll(kUnattributed) > 0)
        options.salespeople.append(kUnattributed);
    return options;
}

} // namespace ravelin
