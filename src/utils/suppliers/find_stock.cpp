#include "utils/suppliers/find_stock.h"

#include <QSet>

#include <algorithm>
#include <type_traits>
#include <numeric>
#include <vector>

namespace ravelin {

namespace {

struct VariantAt {
    ProductRecord product;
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
    item.product = at.product;
    item.variant = at.variant;
    item.productType = at.product->productType;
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

QList<FindStockItem> buildFindStockItems(
    const QList<SupplierProduct>& rows, const Catalogue& products, const QHash<QString, QString>& supplierNames)
{
    QHash<QString, VariantAt> variants;
    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants)
            variants.insert(variant.id, VariantAt{product, &variant});
    }

    struct Group {
        QString key;
        QList<const SupplierProduct*> rows;
    };
    QList<Group> groups;
    QHash<QString, qsizetype> groupOf;
    for (const SupplierProduct& row : rows) {
        QString key = groupKey(row);
        const auto found = groupOf.constFind(key);
        if (found != groupOf.cend()) {
            groups[*found].rows.append(&row);
            continue;
        }
        groupOf.insert(key, groups.size());
        groups.append(Group{std::move(key), {&row}});
    }

    QList<FindStockItem> items;
    items.reserve(groups.size() + variants.size());
    QSet<QString> listed;
    for (const Group& group : groups) {
        FindStockItem item;
        item.key = group.key;
        item.offers.reserve(group.rows.size());
        bool notStocked = false;
        for (const SupplierProduct* row : group.rows) {
            item.offers.append(SupplierOffer::fromRow(*row, supplierNames));
            notStocked = notStocked || row->notStocked;
        }
        std::sort(item.offers.begin(), item.offers.end(), offerBefore);
        if (group.key.startsWith(u'v')) {
            const QString variantId = group.key.mid(2);
            listed.insert(variantId);
            const auto at = variants.constFind(variantId);
            if (at != variants.cend())
                joinVariant(item, *at);
        }
        item.title = item.product ? item.product->title : group.rows.front()->supplierName;
        if (!item.product || notStocked)
            item.status = StockStatus::unstocked;
        else
            item.status = item.totalStock > 0 ? StockStatus::inStock : StockStatus::oos;
        items.append(std::move(item));
    }

    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants) {
            if (listed.contains(variant.id))
                continue;
            FindStockItem item;
            item.key = QStringLiteral("v:") + variant.id;
            item.title = product->title;
            joinVariant(item, VariantAt{product, &variant});
            item.status = item.totalStock < 1 ? StockStatus::oos : StockStatus::inStock;
            items.append(std::move(item));
        }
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
