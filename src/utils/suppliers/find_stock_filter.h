#pragma once

#include "utils/suppliers/find_stock.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ravelin {

enum class FindStockStockFilter { all, inStock, oos, unstocked };
// "All", "In stock", "OOS", "Unstocked".
QString findStockStockFilterLabel(FindStockStockFilter filter);

// What Find Stock narrows its items by. The band's bounds are inclusive; the letter is
// one of A to Z; the search is used trimmed and in lower case.
struct FindStockFilter {
    PriceBasis basis = PriceBasis::selling;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<QString> category;
    std::optional<QChar> letter;
    FindStockStockFilter stock = FindStockStockFilter::all;
    QString search;

    bool operator==(const FindStockFilter&) const = default;

    // Whether anything narrows the list (the basis alone does not).
    bool active() const;
    // The same filter with the search, the band's bounds, the category and the letter
    // removed and the stock filter at All; the basis stays.
    FindStockFilter cleared() const;
};

// Find Stock's items in one sort's order, with what each keystroke reads worked out once:
// each item's searched text in lower case and its initial. Filtering then walks the
// items in order, so the list it gives is already sorted.
class FindStockIndex {
public:
    FindStockIndex() = default;
    // The items, sorted by the sort.
    FindStockIndex(QList<FindStockItem> items, FindStockSort sort);

    const QList<FindStockItem>& items() const { return items_; }
    FindStockSort sort() const { return sort_; }
    // The distinct non-empty product types of all items, sorted as text.
    const QStringList& categories() const { return categories_; }

    // The positions of the items the filter keeps, in the sort's order.
    QList<qsizetype> filtered(const FindStockFilter& filter) const;

private:
    QList<FindStockItem> items_;
    FindStockSort sort_ = FindStockSort::nameAsc;
    // The title, and each offer's supplier name, product name and code, lowered and
    // joined by line breaks, which a trimmed search never holds.
    std::vector<QString> searched_;
    std::vector<QChar> initials_;
    QStringList categories_;
};

} // namespace ravelin
