#pragma once

#include "models/online_store/catalogue.h"
#include "models/online_store/catalogue_updates.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ravelin::restock {

// One row of the maximum-stock editor: a product's levels as loaded (or last saved)
// and as edited.
struct MaxItem {
    ProductRecord product;
    qint64 originalMaxNormal = 0;
    qint64 originalMaxDecember = 0;
    qint64 originalMinStock = 0;
    bool originalValidated = false;
    qint64 editedMaxNormal = 0;
    qint64 editedMaxDecember = 0;
    qint64 editedMinStock = 0;
    bool editedValidated = false;

    bool operator==(const MaxItem&) const = default;
};

// A product counts as set when it stores all three levels.
bool levelsSet(const ShopifyProduct& product);
// The row of a product: its stored levels, else the default shop maximum of its first
// variant (2 without variants) for each, not validated.
MaxItem toMaxItem(const ProductRecord& product);
// A row is saved when an edited value differs from its original, or when it is
// ticked validated while its product still runs on computed levels.
bool shouldSave(const MaxItem& item);
// All four edited values equal their originals.
bool unedited(const MaxItem& item);
// The rows for a new catalogue, in its order: a product with a row to save keeps that
// row's values (with the new product), every other product takes its stored values.
QList<MaxItem> syncMaxItems(const QList<MaxItem>& rows, const Catalogue& catalogue);

enum class MaxSortBy { nameAsc, nameDesc, typeAsc, maxNormalAsc, maxNormalDesc, unsetFirst };
enum class MaxGroupBy { none, type, setStatus };
QString maxSortText(MaxSortBy sort);
QString maxGroupText(MaxGroupBy group);

struct MaxFilters {
    QString search;
    std::optional<QString> type;
    bool maxNotSet = false;
    MaxSortBy sort = MaxSortBy::nameAsc;
    MaxGroupBy group = MaxGroupBy::none;

    bool operator==(const MaxFilters&) const = default;
};

// What the editor needs of each row that the products decide, worked out once per set
// of rows: the lowered titles and the orders that do not follow the edits.
class MaxItemIndex {
public:
    MaxItemIndex() = default;
    explicit MaxItemIndex(const QList<MaxItem>& rows);

    const QString& loweredTitle(qsizetype row) const { return lowered_[row]; }
    bool isSet(qsizetype row) const { return set_[row]; }
    const QString& type(qsizetype row) const { return types_[row]; }
    // The rows in the sort's order; the Max Normal sorts read the edits each time.
    QList<int> order(const QList<MaxItem>& rows, MaxSortBy sort) const;
    // The distinct product types, in code-unit order.
    const QStringList& distinctTypes() const { return distinct_; }

private:
    QStringList lowered_;
    QStringList types_;
    QList<bool> set_;
    QStringList distinct_;
    mutable std::array<std::optional<QList<int>>, 6> orders_;
    QList<QString> titles_;
};

// One shown row: a group's header or a row by its index.
struct MaxRow {
    bool header = false;
    QString group;
    int item = -1;

    bool operator==(const MaxRow&) const = default;
};
QList<MaxRow> maxRows(const QList<MaxItem>& rows, const MaxItemIndex& index, const MaxFilters& filters);
// Whether the rows shown for `before` hold every row `now` shows, in its order: only
// the search changed, to a text holding the one before (typing on), with no groups
// and a sort that does not follow the edits. The next search then reads only those.
bool searchNarrows(const MaxFilters& before, const MaxFilters& now);
// The shown rows whose lowered title holds the search.
QList<MaxRow> narrowedMaxRows(const QList<MaxRow>& shown, const MaxItemIndex& index, const QString& search);

// The records a save sends: one per row to save.
QList<StockLevelUpdate> maxRecordsToSave(const QList<MaxItem>& rows);
// After a save: the rows of the saved products take the values sent as their originals.
void markMaxSaved(QList<MaxItem>& rows, const QList<StockLevelUpdate>& saved);

} // namespace ravelin::restock
