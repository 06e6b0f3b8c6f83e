#pragma once

#include "models/stock/suggested_item.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ravelin::restock {

enum class NameSort { az, za };
enum class SizeSort { desc, asc };

// The sizes the restock list offers as filter chips, in their order.
const QStringList& restockSizeChips();

// How the restock list is narrowed, sorted and shown; the restock screen's state.
struct SuggestionFilters {
    QStringList selectedSizes; // in the order chosen, each once
    std::optional<QString> categoryFilter;
    std::optional<NameSort> nameSort = NameSort::az;
    std::optional<SizeSort> sizeSort = SizeSort::desc;
    bool groupByType = false;
    bool showOutOfStock = true;
    bool showRecentlySold = true;
    bool showBelowMinStock = true;
    bool showMinMax = true;
    bool hideOverstockedSold = false;

    bool operator==(const SuggestionFilters&) const = default;
};

// A line's bottle size in centilitres: the first "<number>cl" of its variant title, a
// space and its product title, in any case, not after a digit and not followed by a
// word character; none when there is none.
std::optional<double> lineSizeCl(const QString& variantTitle, const QString& productTitle);
// Whether the line's text holds the size as a size of its own: where no digit or
// point comes before it and no letter after it, so "5cl" keeps "5cl" lines and not
// "75cl" or "2.5cl" ones (as the default shop maximum reads "5cl").
bool lineHasSize(const QString& variantTitle, const QString& productTitle, const QString& size);

// What the list needs of each line that the line's product and variant decide, worked
// out once for a list so that filtering and sorting read no text again. Ticks and
// quantities leave it valid; lines added at the end are appended; any other change of
// the list needs a new index.
class SuggestionIndex {
public:
    SuggestionIndex() = default;
    explicit SuggestionIndex(const QList<SuggestedItem>& lines);

    // Adds the keys of lines appended to the list since (hand-added lines are never
    // sorted, so the orders stay valid).
    void extend(const QList<SuggestedItem>& lines);
    qsizetype size() const { return keys_.size(); }

    const QString& label(qsizetype line) const { return keys_[line].label; }
    const QString& productType(qsizetype line) const { return keys_[line].productType; }
    std::optional<double> sizeCl(qsizetype line) const;
    bool hasAnySize(qsizetype line, const QStringList& loweredSizes) const;
    // The automatic lines in the order the sorts give (list order with neither), each
    // order worked out once.
    const QList<int>& automaticOrder(std::optional<NameSort> nameSort, std::optional<SizeSort> sizeSort) const;
    // The distinct non-empty product types of the automatic lines, in code-unit order.
    const QStringList& automaticTypes() const { return types_; }

private:
    struct Keys {
        QString label;
        QString productType;
        QStringList sizes; // every size the text holds, lower case ("70cl", "2.5cl")
        double sizeCl = 0;
        bool sized = false;
        int titleRank = -1; // automatic lines only
        bool automatic = false;
    };
    static Keys keysOf(const SuggestedItem& line);

    QList<Keys> keys_;
    QStringList types_;
    mutable std::array<std::optional<QList<int>>, 9> orders_;
};

enum class SuggestionSection { outOfStock, recentlySold, belowMinStock, manual };

// One row of the list as shown: a section's header, a product type's sub-header in a
// grouped section, or a line (by its index in the list).
struct SuggestionRow {
    enum class Kind { section, type, line };
    Kind kind = Kind::line;
    SuggestionSection section = SuggestionSection::manual;
    int line = -1;
    QString type; // a type sub-header's type
    int count = 0; // a header's number of lines

    bool operator==(const SuggestionRow&) const = default;
};

// The rows of the list: the out-of-stock, recently sold, below-minimum and hand-added
// sections in that order, each only with lines; the automatic lines filtered by type,
// size and the reason switches and sorted, grouped by type when asked ("Other" for
// none, last); the hand-added lines always all, in list order. Empty when every section
// is.
QList<SuggestionRow> suggestionRows(
    const QList<SuggestedItem>& lines, const SuggestionIndex& index, const SuggestionFilters& filters);

// The lines "Select all" and "Deselect all" touch: the automatic lines the filters
// show (not sorted), without the recently sold lines at or above their shop maximum of
// the month when hideOverstockedSold is on.
QList<int> visibleGeneratedLines(
    const QList<SuggestedItem>& lines, const SuggestionIndex& index, const SuggestionFilters& filters, int month);

// The lines of the transfer, as the picking list takes them: the selected automatic
// lines with at least 1 to move in the sorts' order (list order with neither), then
// the selected hand-added ones in list order.
QList<int> transferLineIndexes(
    const QList<SuggestedItem>& lines, const SuggestionIndex& index, const SuggestionFilters& filters);

// "1 item", "2 items".
QString itemCount(qsizetype count);

} // namespace ravelin::restock
