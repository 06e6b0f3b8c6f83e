/*
 * Holds the rules of the maximum-stock editor, where each row carries original and edited levels
 * and the difference between them decides what is saved. `toMaxItem` makes the rows,
 * `syncMaxItems` carries pending ones over to a new catalogue, and `maxRecordsToSave` followed by
 * `markMaxSaved` takes them through a save. For display, `maxRows` filters, sorts and groups row
 * positions with the help of a `MaxItemIndex`, and `narrowedMaxRows` shortens that result when
 * `searchNarrows` allows it. An index belongs to the rows it was built from, position by position,
 * so it must be rebuilt when their products or order change.
 */
#include "utils/stock/max_items.h"

#include "utils/online_store/max_stock_defaults.h"

#include <QHash>

#include <algorithm>

namespace ravelin::restock {

namespace {

const QString kNoType = QStringLiteral("No type");
const QString kMaxNotSet = QStringLiteral("Max not set");
const QString kMaxSet = QStringLiteral("Max set");

} // namespace

bool levelsSet(const ShopifyProduct& product)
{
    // Tests presence, not size: a stored level of 0 counts as set.
    return product.maxStockShop && product.maxStockShopDecember && product.minStock;
}

MaxItem toMaxItem(const ProductRecord& product)
{
    const qint64 fallback = product->variants.isEmpty() ? 2 : defaultMaxStock(*product, product->variants.first());
    MaxItem item;
    item.product = product;
    item.originalMaxNormal = product->maxStockShop.value_or(fallback);
    // December and the minimum fall back to the normal maximum just settled, not to the computed
    // default: a product that stores only a normal maximum of 5 starts with 5, 5 and 5.
    item.originalMaxDecember = product->maxStockShopDecember.value_or(item.originalMaxNormal);
    item.originalMinStock = product->minStock.value_or(item.originalMaxNormal);
    item.originalValidated = product->stockValidated.value_or(false);
    // The edited values start equal to the originals, so a new row counts as unedited.
    item.editedMaxNormal = item.originalMaxNormal;
    item.editedMaxDecember = item.originalMaxDecember;
    item.editedMinStock = item.originalMinStock;
    item.editedValidated = item.originalValidated;
    return item;
}

bool unedited(const MaxItem& item)
{
    return item.editedMaxNormal == item.originalMaxNormal && item.editedMaxDecember == item.originalMaxDecember
        && item.editedMinStock == item.originalMinStock && item.editedValidated == item.originalValidated;
}

bool shouldSave(const MaxItem& item)
{
    // The second test lets a user accept computed levels as they are: nothing differs from the
    // originals, yet the product does not store all three.
    return !unedited(item) || (item.editedValidated && !levelsSet(*item.product));
}

QList<MaxItem> syncMaxItems(const QList<MaxItem>& rows, const Catalogue& catalogue)
{
    // Points into `rows`, which must stay unchanged until the loop below is done. If two rows
    // share a product id, the later one is kept.
    QHash<QString, const MaxItem*> kept;
    for (const MaxItem& row : rows) {
        if (shouldSave(row))
            kept.insert(row.product->id, &row);
    }
    QList<MaxItem> next;
    next.reserve(catalogue.size());
    // Driven by the catalogue, so a row whose product is no longer in it is dropped, pending edits
    // included.
    for (const ProductRecord& product : catalogue) {
        if (const MaxItem* row = kept.value(product->id)) {
            MaxItem item = *row;
            // The originals come over with the edits, so the row is still compared with the values
            // it was first loaded or last saved with, not with those of the new product.
            item.product = product;
            next.append(std::move(item));
        } else {
            next.append(toMaxItem(product));
        }
    }
    return next;
}

QString maxSortText(MaxSortBy sort)
{
    switch (sort) {
    case MaxSortBy::nameAsc:
        return QStringLiteral("Name A\u2192Z");
    case MaxSortBy::nameDesc:
        return QStringLiteral("Name Z\u2192A");
    case MaxSortBy::typeAsc:
        return QStringLiteral("Type");
    case MaxSortBy::maxNormalAsc:
        return QStringLiteral("Max \u2191");
    case MaxSortBy::maxNormalDesc:
        return QStringLiteral("Max \u2193");
    case MaxSortBy::unsetFirst:
        return QStringLiteral("Unset first");
    }
    return {};
}

QString maxGroupText(MaxGroupBy group)
{
    switch (group) {
    case MaxGroupBy::none:
        return QStringLiteral("No grouping");
    case MaxGroupBy::type:
        return QStringLiteral("By type");
    case MaxGroupBy::setStatus:
        return QStringLiteral("Set / Unset");
    }
    return {};
}

MaxItemIndex::MaxItemIndex(const QList<MaxItem>& rows)
{
    lowered_.reserve(rows.size());
    types_.reserve(rows.size());
    set_.reserve(rows.size());
    titles_.reserve(rows.size());
    for (const MaxItem& row : rows) {
        lowered_.append(row.product->title.toLower());
        // A missing type is held as empty text, which puts such rows first in the type sort; the
        // list of distinct types leaves them out.
        types_.append(row.product->productType.value_or(QString()));
        set_.append(levelsSet(*row.product));
        titles_.append(row.product->title);
        if (row.product->productType)
            distinct_.append(*row.product->productType);
    }
    // `unique` removes only neighbouring duplicates, so the sort has to come first.
    std::sort(distinct_.begin(), distinct_.end());
    distinct_.erase(std::unique(distinct_.begin(), distinct_.end()), distinct_.end());
}

QList<int> MaxItemIndex::order(const QList<MaxItem>& rows, MaxSortBy sort) const
{
    // Edits change without the index being told, so an order that follows them is worked out on
    // each call and never held.
    const bool byEdits = sort == MaxSortBy::maxNormalAsc || sort == MaxSortBy::maxNormalDesc;
    // One slot per sort, chosen by its enum value: a new sort needs a longer `orders_` array.
    std::optional<QList<int>>& slot = orders_[size_t(sort)];
    if (slot && !byEdits)
        return *slot;
    QList<int> order(rows.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    switch (sort) {
    case MaxSortBy::nameAsc:
        // This sort and those below are stable, so rows that compare equal stay in the order of
        // `rows`.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return titles_[a] < titles_[b]; });
        break;
    case MaxSortBy::nameDesc:
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return titles_[b] < titles_[a]; });
        break;
    case MaxSortBy::typeAsc:
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return types_[a] < types_[b]; });
        break;
    case MaxSortBy::maxNormalAsc:
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return rows[a].editedMaxNormal < rows[b].editedMaxNormal; });
        break;
    case MaxSortBy::maxNormalDesc:
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return rows[a].editedMaxNormal > rows[b].editedMaxNormal; });
        break;
    case MaxSortBy::unsetFirst:
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // Rows that differ in status are settled here, the unset one first; titles decide only
            // within the same status.
            if (set_[a] != set_[b])
                return !set_[a];
            return titles_[a] < titles_[b];
        });
        break;
    }
    if (byEdits)
        return order;
    slot = std::move(order);
    return *slot;
}

QList<MaxRow> maxRows(const QList<MaxItem>& rows, const MaxItemIndex& index, const MaxFilters& filters)
{
    const QString search = filters.search.toLower();
    // The parts must all hold, and an absent part lets everything through. The status comes from
    // the index and so from the stored product: typing levels into a row does not take it out of
    // the "not set" filter.
    const auto passes = [&](int i) {
        return (search.isEmpty() || index.loweredTitle(i).contains(search)) && (!filters.type || index.type(i) == *filters.type)
            && (!filters.maxNotSet || !index.isSet(i));
    };
    QList<MaxRow> out;
    if (filters.group == MaxGroupBy::none) {
        for (const int i : index.order(rows, filters.sort)) {
            if (passes(i))
                out.append({false, QString(), i});
        }
        return out;
    }
    QList<int> shown;
    for (const int i : index.order(rows, filters.sort)) {
        if (passes(i))
            shown.append(i);
    }
    // Groups appear in the order their first row does in the sorted list. By name, Apple (Fruit),
    // Bean (Veg) and Cherry (Fruit) give the header Fruit with Apple and Cherry, then Veg with
    // Bean. The hash keeps no order, hence the separate list.
    QStringList groups;
    QHash<QString, QList<int>> members;
    for (const int i : shown) {
        const QString group = filters.group == MaxGroupBy::type
            ? (rows[i].product->productType ? *rows[i].product->productType : kNoType)
            : (index.isSet(i) ? kMaxSet : kMaxNotSet);
        auto it = members.find(group);
        if (it == members.end()) {
            groups.append(group);
            it = members.insert(group, {});
        }
        it->append(i);
    }
    for (const QString& group : groups) {
        // A header has no row behind it: its position is -1, so readers must test `header` before
        // using `item`.
        out.append({true, group, -1});
        for (const int i : members.value(group))
            out.append({false, QString(), i});
    }
    return out;
}

bool searchNarrows(const MaxFilters& before, const MaxFilters& now)
{
    // An empty search before means every row would be read anyway. Groups would need their headers
    // rebuilt, and under a sort by maximum an edit may have moved rows since they were shown.
    if (before.search.isEmpty() || now.group != MaxGroupBy::none || now.sort == MaxSortBy::maxNormalAsc
        || now.sort == MaxSortBy::maxNormalDesc)
        return false;
    // With the search made equal, one comparison covers all the other filters, including any field
    // added to `MaxFilters` later.
    MaxFilters same = before;
    same.search = now.search;
    // Going from "ap" to "App" narrows, since each title holding "app" also holds "ap"; going from
    // "ap" back to "a" does not.
    return same == now && now.search.toLower().contains(before.search.toLower());
}

QList<MaxRow> narrowedMaxRows(const QList<MaxRow>& shown, const MaxItemIndex& index, const QString& search)
{
    const QString lowered = search.toLower();
    QList<MaxRow> out;
    for (const MaxRow& row : shown) {
        // The rows shown have already passed the type and status filters, so only the title is
        // tested. The header test comes first because a header's -1 is no valid position in the
        // index.
        if (!row.header && index.loweredTitle(row.item).contains(lowered))
            out.append(row);
    }
    return out;
}

QList<StockLevelUpdate> maxRecordsToSave(const QList<MaxItem>& rows)
{
    QList<StockLevelUpdate> records;
    for (const MaxItem& row : rows) {
        if (shouldSave(row))
            records.append({row.product->id, row.editedMaxNormal, row.editedMaxDecember, row.editedMinStock,
                row.editedValidated});
    }
    return records;
}

void markMaxSaved(QList<MaxItem>& rows, const QList<StockLevelUpdate>& saved)
{
    // Points into `saved`, and only rows whose product was sent are touched below.
    QHash<QString, const StockLevelUpdate*> byProduct;
    for (const StockLevelUpdate& record : saved)
        byProduct.insert(record.productId, &record);
    for (MaxItem& row : rows) {
        if (const StockLevelUpdate* record = byProduct.value(row.product->id)) {
            // Takes the values that were sent, not the edited ones now in the row: if 5 was sent
            // and the user has since typed 6, the original becomes 5 and the row still counts as
            // edited. The product record stays as it was until `syncMaxItems` brings a new one.
            row.originalMaxNormal = record->maxStockShop;
            row.originalMaxDecember = record->maxStockShopDecember;
            row.originalMinStock = record->minStock;
            row.originalValidated = record->validated.value_or(false);
        }
    }
}

} // namespace ravelin::restock
