#include "utils/suppliers/find_stock.h"

#include "utils/prefetch.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <type_traits>
#include <numeric>
#include <utility>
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

// The shop price as QString::toDouble reads its text; plain decimal text ("12.99"),
// which both read alike, is read straight from its characters, as a search reads one per
// variant.
std::optional<double> priceOf(const ProductVariant& variant)
{
    const QString& text = variant.price;
    std::array<char, 32> plain;
    bool isPlain = !text.isEmpty() && text.size() <= qsizetype(plain.size());
    for (qsizetype i = 0; isPlain && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        isPlain = (c >= u'0' && c <= u'9') || c == u'.' || (c == u'-' && i == 0);
        plain[std::size_t(i)] = char(c);
    }
    if (isPlain) {
        double price = 0;
        const char* end = plain.data() + text.size();
        const auto [last, error] = std::from_chars(plain.data(), end, price);
        if (error == std::errc() && last == end)
            return price;
    }
    bool ok = false;
    const double price = text.toDouble(&ok);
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

// Appends the text in lower case, as QString::toLower gives it; ASCII text, which it
// lowers letter by letter alike, is lowered here without the Unicode tables.
void appendLowered(std::vector<char16_t>& to, const QString& text)
{
    const std::size_t start = to.size();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            to.resize(start);
            const QString lower = text.toLower();
            to.insert(to.end(), lower.utf16(), lower.utf16() + lower.size());
            return;
        }
        to.push_back(u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u);
    }
}

// Moves the items into the order (order[i]: the item that goes i-th) where they lie,
// one cycle of the order at a time, rather than into a second list as large.
QList<FindStockItem> placedInOrder(QList<FindStockItem> items, std::vector<qsizetype> order)
{
    for (qsizetype start = 0; start < items.size(); ++start) {
        if (order[start] == start)
            continue;
        FindStockItem held = std::move(items[start]);
        qsizetype at = start;
        while (order[at] != start) {
            const qsizetype from = order[at];
            items[at] = std::move(items[from]);
            order[at] = at;
            at = from;
        }
        items[at] = std::move(held);
        order[at] = at;
    }
    return items;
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
    return placedInOrder(std::move(items), std::move(order));
}

// Sorts by the title in lower case, keeping the order of equals, as QString's order
// of the lowered titles would. The lowered titles are made once into one buffer, and
// each carries its first eight characters as two numbers that order as the characters
// do (a shorter title padded with zeros), so that most comparisons read no text.
QList<FindStockItem> sortedByName(QList<FindStockItem> items)
{
    struct Key {
        std::array<quint64, 2> head{};
        std::size_t from = 0;
        std::size_t size = 0;
    };
    std::size_t chars = 0;
    for (const FindStockItem& item : items)
        chars += std::size_t(item.title.size());
    std::vector<char16_t> text;
    text.reserve(chars);
    std::vector<Key> keys(std::size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i + kPrefetchNear < items.size())
            prefetch(std::as_const(items)[i + kPrefetchNear].title.constData());
        Key& key = keys[std::size_t(i)];
        key.from = text.size();
        appendLowered(text, items[i].title);
        key.size = text.size() - key.from;
        for (std::size_t c = 0; c < 8 && c < key.size; ++c)
            key.head[c / 4] |= quint64(text[key.from + c]) << (48 - 16 * (c % 4));
    }
    std::vector<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const Key& ka = keys[std::size_t(a)];
        const Key& kb = keys[std::size_t(b)];
        if (ka.head != kb.head)
            return ka.head < kb.head;
        return QStringView(text.data() + ka.from, qsizetype(ka.size))
                   .compare(QStringView(text.data() + kb.from, qsizetype(kb.size)))
            < 0;
    });
    return placedInOrder(std::move(items), std::move(order));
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
    // One past the entry. The ids are looked at where the catalogue holds them, so the
    // index neither counts references to them nor lets them go.
    QHash<QStringView, qsizetype> byId;

    explicit VariantIndex(const Catalogue& products)
    {
        std::size_t count = 0;
        for (const ProductRecord& product : products)
            count += std::size_t(product->variants.size());
        entries.reserve(count);
        byId.reserve(qsizetype(count));
        for (qsizetype p = 0; p < products.size(); ++p) {
            if (p + kPrefetchFar < products.size())
                prefetch(products[p + kPrefetchFar].get());
            if (p + kPrefetchNear < products.size()) {
                for (const ProductVariant& variant : products[p + kPrefetchNear]->variants)
                    prefetch(variant.id.constData());
            }
            const ProductRecord& product = products[p];
            for (const ProductVariant& variant : product->variants) {
                const qsizetype at = qsizetype(entries.size());
                entries.push_back({VariantAt{product, &variant}});
                qsizetype& slot = byId[QStringView(variant.id)];
                if (slot > 0)
                    entries[slot - 1].later = at;
                slot = at + 1;
            }
        }
    }
    Entry* find(QStringView id)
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

// The rows of one item, chained through their positions in the list of rows (next:
// each row's following row in its group, or -1), so that grouping tens of thousands
// of rows allocates nothing per group.
struct Group {
    QString key;
    const VariantAt* at = nullptr;
    qsizetype first = -1;
    qsizetype last = -1;
    qsizetype count = 0;
};

// Starts loading what the item of a group reads from its records: its first row's
// texts, and its variant's price and stock levels and its product's title.
void prefetchItemTexts(const Group& group, const QList<SupplierProduct>& rows)
{
    const SupplierProduct& first = rows[group.first];
    prefetch(first.supplierId.constData());
    if (first.supplierCode)
        prefetch(first.supplierCode->constData());
    if (group.at) {
        prefetch(group.at->product->title.constData());
        prefetch(group.at->variant->price.constData());
        for (const InventoryLevel& level : group.at->variant->inventoryLevels)
            prefetch(&level.available);
    }
}

// The records themselves where the item reads them: the group's variant and product,
// each a few cache lines long.
void prefetchItemRecords(const Group& group)
{
    if (group.at) {
        prefetch(&group.at->variant->price);
        prefetch(&group.at->variant->inventoryLevels);
        prefetch(group.at->product.get());
        prefetch(&group.at->product->title);
        prefetch(&group.at->product->productType);
    }
}

// The items of the rows, in the order of their first row, in a list with room for that
// many more.
QList<FindStockItem> groupItems(const QList<SupplierProduct>& rows, VariantIndex& index,
    const QHash<QString, QString>& supplierNames, qsizetype room)
{
    std::vector<Group> groups;
    groups.reserve(std::size_t(rows.size()));
    std::vector<qsizetype> next(std::size_t(rows.size()), -1);
    const auto join = [&](std::size_t group, qsizetype row) {
        Group& g = groups[group];
        if (g.last >= 0)
            next[std::size_t(g.last)] = row;
        else
            g.first = row;
        g.last = row;
        ++g.count;
    };
    const auto open = [&](QString key, const VariantAt* at, qsizetype row) {
        groups.push_back(Group{std::move(key), at});
        join(groups.size() - 1, row);
    };
    QHash<QString, qsizetype> groupOf; // the groups without a shop variant
    const auto grouped = [&](QString key, qsizetype row) {
        const auto found = groupOf.constFind(key);
        if (found != groupOf.cend())
            return join(std::size_t(*found), row);
        groupOf.insert(key, qsizetype(groups.size()));
        open(std::move(key), nullptr, row);
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i + kPrefetchFar < rows.size())
            prefetch(&rows[i + kPrefetchFar].shopifyVariantId);
        if (i + kPrefetchNear < rows.size() && rows[i + kPrefetchNear].shopifyVariantId)
            prefetch(rows[i + kPrefetchNear].shopifyVariantId->constData());
        const SupplierProduct& row = rows[i];
        if (!row.shopifyVariantId || row.shopifyVariantId->isEmpty()) {
            grouped(groupKey(row), i);
            continue;
        }
        VariantIndex::Entry* entry = index.find(*row.shopifyVariantId);
        if (!entry) {
            grouped(groupKey(row), i);
        } else if (entry->group >= 0) {
            join(std::size_t(entry->group), i);
        } else {
            entry->group = qsizetype(groups.size());
            open(groupKey(row), &entry->at, i);
        }
    }

    QList<FindStockItem> items;
    items.reserve(qsizetype(groups.size()) + room);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g + std::size_t(kPrefetchFar) < groups.size())
            prefetchItemRecords(groups[g + kPrefetchFar]);
        if (g + std::size_t(kPrefetchNear) < groups.size())
            prefetchItemTexts(groups[g + kPrefetchNear], rows);
        Group& group = groups[g];
        // Made where the list keeps it.
        FindStockItem& item = items.emplace_back();
        item.key = std::move(group.key);
        item.offers.reserve(group.count);
        bool notStocked = false;
        for (qsizetype at = group.first; at >= 0; at = next[std::size_t(at)]) {
            const SupplierProduct& row = rows[at];
            item.offers.append(SupplierOffer::fromRow(row, supplierNames));
            notStocked = notStocked || row.notStocked;
        }
        std::sort(item.offers.begin(), item.offers.end(), offerBefore);
        if (group.at)
            joinVariant(item, *group.at);
        item.title = item.product ? item.product->title : rows[group.first].supplierName;
        if (!item.product || notStocked)
            item.status = FindStockStatus::unstocked;
        else
            item.status = item.totalStock > 0 ? FindStockStatus::inStock : FindStockStatus::oos;
    }
    return items;
}

} // namespace

QList<FindStockItem> buildFindStockItems(
    const QList<SupplierProduct>& rows, const Catalogue& products, const QHash<QString, QString>& supplierNames)
{
    VariantIndex index(products);
    // Room for every shop variant besides the rows' items, so the list is laid out once.
    QList<FindStockItem> items = groupItems(rows, index, supplierNames, qsizetype(index.entries.size()));
    for (qsizetype i = 0; i < qsizetype(index.entries.size()); ++i) {
        if (index.listed(i))
            continue;
        const VariantAt& at = index.entries[i].at;
        FindStockItem item;
        item.key = QStringLiteral("v:") + at.variant->id;
        item.title = at.product->title;
        joinVariant(item, at);
        item.status = item.totalStock < 1 ? FindStockStatus::oos : FindStockStatus::inStock;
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
        return sortedByName(std::move(items));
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
