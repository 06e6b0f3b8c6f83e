#include "utils/suppliers/find_stock.h"

#include <algorithm>
#include <type_traits>
#include <numeric>
#include <vector>

namespace ravelin {

namespace {

// A variant of the catalogue given, with its product.
struct VariantAt {
    const ProductRecord* product = nullptr;
    const ProductVariant* variant = nullptr;
};

QString groupKey(const SupplierProduct& row)
{
    if (row.shopifyVariantId && !row.shopifyVariantId->isEmpty())
        return QStringLiteral("v:") + *row.shopifyVariantId;
    const QString code = row.supplierCode.value_or(QString()).trimmed();
    const QString name = code.isEmpty() ? row.supplierName.trimmed() : code;
    const QString size = row.unitSize.value_or(QString()).trimmed();
    return QStringLiteral("n:") + row.supplierId + u':' + name.toLower() + u':' + size.toLower();
}

std::optional<double> priceOf(const ProductVariant& variant)
{
    bool ok = false;
    const double price = variant.price.toDouble(&ok);
    return ok ? std::optional<double>(price) : std::nullopt;
}

// Fills the shop side of an item from its variant.
void joinVariant(FindStockItem& item, const VariantAt& at)
{
    item.product = *at.product;
    item.variant = at.variant;
    item.productType = item.product->productType;
    item.shopPrice = priceOf(*at.variant);
    item.totalStock = variantTotalStock(*at.variant);
}

// Sorts by the value, items without one last, keeping the order of equals.
template <typename Value>
QList<FindStockItem> sortedBy(QList<FindStockItem> items, Value value, bool descending)
{
    using Key = std::invoke_result_t<Value, const FindStockItem&>;
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (const FindStockItem& item : items)
        keys.push_back(value(item));
    std::vector<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const Key& ka = keys[a];
        const Key& kb = keys[b];
        if (!ka || !kb)
            return ka.has_value() && !kb.has_value();
        return descending ? *kb < *ka : *ka < *kb;
    });
    QList<FindStockItem> sorted;
    sorted.reserve(items.size());
    for (const qsizetype i : order)
        sorted.append(std::move(items[i]));
    return sorted;
}

} // namespace

SupplierOffer SupplierOffer::fromRow(const SupplierProduct& row, const QHash<QString, QString>& supplierNames)
{
    SupplierOffer offer;
    offer.supplierId = row.supplierId;
    offer.supplierName = supplierNames.value(row.supplierId, row.supplierId);
    offer.productName = row.supplierName;
    offer.casePrice = row.price;
    offer.bottleCost = row.bottleCost();
    offer.rrp = row.rrp;
    if (row.packSize)
        offer.packSize = int(*row.packSize);
    offer.supplierCode = row.supplierCode;
    return offer;
}

QString findStockSortLabel(FindStockSort sort)
{
    switch (sort) {
    case FindStockSort::nameAsc:
        return QStringLiteral("Name A–Z");
    case FindStockSort::cheapestCost:
        return QStringLiteral("Cheapest cost");
    case FindStockSort::sellingLowHigh:
        return QStringLiteral("Selling low→high");
    case FindStockSort::marginHighLow:
        return QStringLiteral("Best margin");
    }
    return {};
}

std::optional<double> FindStockItem::bestBottleCost() const
{
    return offers.isEmpty() ? std::nullopt : std::optional<double>(offers.front().bottleCost);
}

std::optional<double> FindStockItem::bestRrp() const
{
    std::optional<double> best;
    for (const SupplierOffer& offer : offers) {
        if (offer.rrp && (!best || *offer.rrp > *best))
            best = offer.rrp;
    }
    return best;
}

std::optional<double> FindStockItem::potentialMargin() const
{
    return ravelin::potentialMargin(shopPrice, bestBottleCost());
}

std::optional<double> FindStockItem::bandValue(PriceBasis basis) const
{
    if (basis == PriceBasis::cost)
        return bestBottleCost();
    if (shopPrice)
        return shopPrice;
    if (const std::optional<double> rrp = bestRrp())
        return rrp;
    return bestBottleCost();
}

qint64 variantTotalStock(const ProductVariant& variant)
{
    qint64 total = 0;
    for (const InventoryLevel& level : variant.inventoryLevels)
        total += level.available;
    return total;
}

bool offerBefore(const SupplierOffer& a, const SupplierOffer& b)
{
    if (a.bottleCost != b.bottleCost)
        return a.bottleCost < b.bottleCost;
    if (const int byName = a.supplierName.compare(b.supplierName, Qt::CaseInsensitive))
        return byName < 0;
    return a.supplierId < b.supplierId;
}

namespace {

// The shop's variants in catalogue order, found by id: a variant id met twice is the
// later one, and an earlier entry of that id points on to it.
struct VariantIndex {
    struct Entry {
        VariantAt at;
        qsizetype group = -1; // the item of the rows mapped to it
        qsizetype later = -1; // the entry the id now names
    };
    std::vector<Entry> entries;
    QHash<QString, qsizetype> byId; // one past the entry

    explicit VariantIndex(const Catalogue& products)
    {
        qsizetype count = 0;
        for (const ProductRecord& product : products)
            count += product->variants.size();
        entries.reserve(size_t(count));
        byId.reserve(count);
        for (const ProductRecord& product : products) {
            for (const ProductVariant& variant : product->variants) {
                const qsizetype at = qsizetype(entries.size());
                entries.push_back({VariantAt{&product, &variant}});
                qsizetype& slot = byId[variant.id];
                if (slot > 0)
                    entries[slot - 1].later = at;
                slot = at + 1;
            }
        }
    }
    Entry* find(const QString& id)
    {
        const auto found = byId.constFind(id);
        return found == byId.cend() ? nullptr : &entries[*found - 1];
    }
    // Whether rows are mapped to the variant of the entry.
    bool listed(qsizetype i) const
    {
        while (entries[i].later >= 0)
            i = entries[i].later;
        return entries[i].group >= 0;
    }
};

// The rows of one item, chained through RowGroups::next from the first.
struct Group {
    QString key;
    qsizetype first = 0;
    qsizetype last = 0;
    qsizetype count = 1;
    const VariantAt* at = nullptr;
};

// The rows grouped into items, in the order of their first row.
struct RowGroups {
    std::vector<Group> groups;
    std::vector<qsizetype> next; // the group's next row after each row, -1 after its last

    RowGroups(const QList<SupplierProduct>& rows, VariantIndex& index)
        : next(size_t(rows.size()), -1)
    {
        QHash<QString, qsizetype> groupOf; // the groups without a shop variant
        const auto join = [&](qsizetype group, qsizetype row) {
            Group& into = groups[size_t(group)];
            next[size_t(into.last)] = row;
            into.last = row;
            ++into.count;
        };
        const auto unjoined = [&](qsizetype row) {
            QString key = groupKey(rows[row]);
            const auto found = groupOf.constFind(key);
            if (found != groupOf.cend())
                return join(*found, row);
            groupOf.insert(key, qsizetype(groups.size()));
            groups.push_back(Group{std::move(key), row, row, 1, nullptr});
        };
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const SupplierProduct& row = rows[i];
            VariantIndex::Entry* entry = row.shopifyVariantId && !row.shopifyVariantId->isEmpty()
                ? index.find(*row.shopifyVariantId)
                : nullptr;
            if (!entry) {
                unjoined(i);
            } else if (entry->group >= 0) {
                join(entry->group, i);
            } else {
                entry->group = qsizetype(groups.size());
                groups.push_back(Group{groupKey(row), i, i, 1, &entry->at});
            }
        }
    }
};

FindStockItem itemOf(Group& group, const QList<SupplierProduct>& rows, const RowGroups& grouped,
    const QHash<QString, QString>& supplierNames)
{
    FindStockItem item;
    item.key = std::move(group.key);
    item.offers.reserve(group.count);
    bool notStocked = false;
    for (qsizetype i = group.first; i >= 0; i = grouped.next[size_t(i)]) {
        item.offers.append(SupplierOffer::fromRow(rows[i], supplierNames));
        notStocked = notStocked || rows[i].notStocked;
    }
    if (item.offers.size() > 1)
        std::stable_sort(item.offers.begin(), item.offers.end(), offerBefore);
    if (group.at)
        joinVariant(item, *group.at);
    item.title = item.product ? item.product->title : rows[group.first].supplierName;
    if (!item.product || notStocked)
        item.status = StockStatus::unstocked;
    else
        item.status = item.totalStock > 0 ? StockStatus::inStock : StockStatus::oos;
    return item;
}

} // namespace

QList<FindStockItem> buildFindStockItems(
    const QList<SupplierProduct>& rows, const Catalogue& products, const QHash<QString, QString>& supplierNames)
{
    VariantIndex index(products);
    RowGroups grouped(rows, index);
    qsizetype unlisted = 0;
    for (qsizetype i = 0; i < qsizetype(index.entries.size()); ++i)
        unlisted += index.listed(i) ? 0 : 1;
    QList<FindStockItem> items;
    items.reserve(qsizetype(grouped.groups.size()) + unlisted);
    for (Group& group : grouped.groups)
        items.append(itemOf(group, rows, grouped, supplierNames));
    for (qsizetype i = 0; i < qsizetype(index.entries.size()); ++i) {
        if (index.listed(i))
            continue;
        const VariantAt& at = index.entries[i].at;
        FindStockItem item;
        item.key = QStringLiteral("v:") + at.variant->id;
        item.title = (*at.product)->title;
        joinVariant(item, at);
        item.status = item.totalStock < 1 ? StockStatus::oos : StockStatus::inStock;
        items.append(std::move(item));
    }
    return items;
}

QList<FindStockItem> sortFindStockItems(QList<FindStockItem> items, FindStockSort sort)
{
    if (items.isEmpty())
        return items;
    switch (sort) {
    case FindStockSort::nameAsc:
        return sortedBy(
            std::move(items), [](const FindStockItem& item) { return std::optional<QString>(item.title.toLower()); },
            false);
    case FindStockSort::cheapestCost:
        return sortedBy(std::move(items), [](const FindStockItem& item) { return item.bestBottleCost(); }, false);
    case FindStockSort::sellingLowHigh:
        return sortedBy(std::move(items), [](const FindStockItem& item) { return item.shopPrice; }, false);
    case FindStockSort::marginHighLow:
        return sortedBy(std::move(items), [](const FindStockItem& item) { return item.potentialMargin(); }, true);
    }
    return items;
}

} // namespace ravelin
