#pragma once

#include "models/suppliers/supplier_product.h"
#include "utils/suppliers/product_matcher.h"

#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// What the catalogue tab lists of one supplier and how: its rows in name order, the
// search, the filter chips, the two groups, the counts, the selection and the age of the
// device's cache. Pure functions over values, so a keystroke costs one scan.
namespace ravelin {

enum class CatMappingFilter { all, mapped, unmapped };
enum class CatStockFilter { all, stocked, notStocked };
enum class CatScoreFilter { any, none, low, med, high };

// The tab's filters as they stand; the default passes every row.
struct CatalogueFilter {
    QString query; // as typed
    std::optional<QChar> letter; // "A" to "Z"
    CatMappingFilter mapping = CatMappingFilter::all;
    CatStockFilter stock = CatStockFilter::all;
    CatScoreFilter score = CatScoreFilter::any;
};

// A chip pressed: the filter's value becomes the chip's, or goes back to its default
// when it already was the chip's.
CatMappingFilter toggled(CatMappingFilter now, CatMappingFilter chip);
CatStockFilter toggled(CatStockFilter now, CatStockFilter chip);
CatScoreFilter toggled(CatScoreFilter now, CatScoreFilter chip);
std::optional<QChar> toggled(std::optional<QChar> now, QChar letter);

// Whether a catalogue row with a shop product and an RRP above 0 can have its shop price
// set from the RRP (an RRP of 0 would sell the bottle for nothing).
bool hasRrpToApply(const SupplierProduct& row);

// One supplier's rows that are not archived, sorted by name in character-code order
// (every capital before every small letter), with the texts the search and the letter
// filter compare made once: each name and code in lower case and each name's first
// letter in upper case. Built once per change of the catalogue; copies share the rows.
class CatalogueRowIndex {
public:
    CatalogueRowIndex() = default;
    // The rows of the supplier among those given, archived ones left out.
    CatalogueRowIndex(const QList<SupplierProduct>& catalogue, const QString& supplierId);

    const QList<SupplierProduct>& rows() const { return rows_; }
    // The place of the row with the id; none when the supplier has no such row.
    std::optional<qsizetype> indexOf(const QString& id) const;
    // Rows not marked not stocked, and those of them with a shop product.
    int stockedCount() const { return stocked_; }
    int mappedCount() const { return mapped_; }
    // The made texts of the row at the place.
    QStringView lowerName(qsizetype row) const { return textAt(lowerNames_, nameEnds_, row); }
    QStringView lowerCode(qsizetype row) const { return textAt(lowerCodes_, codeEnds_, row); }
    const QString& upperInitial(qsizetype row) const { return upperInitials_[row]; }
    // The row's marks the filters read, kept beside the texts so that a keystroke does
    // not walk the large row records.
    struct Marks {
        bool notStocked = false;
        bool mapped = false; // has a shop product
    };
    Marks marks(qsizetype row) const { return marks_[size_t(row)]; }

private:
    QList<SupplierProduct> rows_;
    static QStringView textAt(const QString& texts, const std::vector<qsizetype>& ends, qsizetype row)
    {
        const qsizetype start = row == 0 ? 0 : ends[size_t(row) - 1];
        return QStringView(texts).sliced(start, ends[size_t(row)] - start);
    }

    // The lowered names and codes laid end to end, each row's ending at its place in
    // the ends, so that a search walks one block of text; a row without a code has "".
    QString lowerNames_;
    std::vector<qsizetype> nameEnds_;
    QString lowerCodes_;
    std::vector<qsizetype> codeEnds_;
    QStringList upperInitials_;
    std::vector<Marks> marks_;
    QHash<QString, qsizetype> byId_;
    int stocked_ = 0;
    int mapped_ = 0;
};

// The rows that pass every active filter, as places in the index, in name order: those
// not marked not stocked, and those marked.
struct CatalogueGroups {
    QList<qsizetype> stocked;
    QList<qsizetype> notStocked;

    bool isEmpty() const { return stocked.isEmpty() && notStocked.isEmpty(); }
};
CatalogueGroups filterCatalogueRows(
    const CatalogueRowIndex& index, const CatalogueFilter& filter, const QHash<QString, ProductMatch>& suggestions);

// One entry of the tab's list: a row of either group, or the not-stocked group's header.
struct CatalogueListEntry {
    enum class Kind { stockedRow, notStockedHeader, notStockedRow };
    Kind kind = Kind::stockedRow;
    qsizetype row = -1; // the place in the index; -1 for the header

    bool operator==(const CatalogueListEntry&) const = default;
};
// The stocked rows; then, when the not-stocked group has rows, its header, followed by
// its rows only while it is expanded.
QList<CatalogueListEntry> catalogueListEntries(const CatalogueGroups& groups, bool showNotStocked);

// Row ids in the order they were selected, each once.
class RowSelection {
public:
    RowSelection() = default;
    explicit RowSelection(const QStringList& ids);

    const QStringList& ids() const { return order_; }
    bool contains(const QString& id) const { return members_.contains(id); }
    bool isEmpty() const { return order_.isEmpty(); }
    qsizetype size() const { return order_.size(); }
    void set(const QString& id, bool selected);
    void clear();

    bool operator==(const RowSelection& other) const { return order_ == other.order_; }

private:
    QStringList order_;
    QSet<QString> members_;
};

// Whether a row offers its tick box: it has a suggestion (to accept or mark not stocked),
// or its shop price can be set from its RRP.
bool isSelectable(const SupplierProduct& row, const QHash<QString, ProductMatch>& suggestions);
// The selection without the ids that are not selectable any more: kept are those with a
// suggestion and those of the supplier's rows whose shop price can be set from the RRP.
RowSelection prunedSelection(
    const RowSelection& selected, const CatalogueRowIndex& index, const QHash<QString, ProductMatch>& suggestions);

// The selected rows that have a suggestion (the k of "Accept k" and "Not Stocked k").
int selectedWithSuggestion(const RowSelection& selected, const QHash<QString, ProductMatch>& suggestions);
// The supplier's selected rows whose shop price can be set from the RRP, in name order.
QList<SupplierProduct> rrpCandidates(const CatalogueRowIndex& index, const RowSelection& selected);

// The header's tick box over the suggestions: hidden while there are none.
enum class HeaderBox { hidden, unticked, partial, ticked };
HeaderBox headerBoxState(const RowSelection& selected, const QHash<QString, ProductMatch>& suggestions);
// The selection after the header box is changed: empty when every suggestion was
// selected, else with every suggested row added.
RowSelection afterHeaderBox(const RowSelection& selected, const QHash<QString, ProductMatch>& suggestions);

// "12 / 40 mapped"; empty while no row is stocked.
QString mappedCountText(const CatalogueRowIndex& index);

// The shop products by id, made once per change of the products before any row is
// drawn, so that each row finds the product it is mapped to without a search.
QHash<QString, ProductRecord> productLookup(const Catalogue& products);
// How long ago the device's cache was written, at `now`: "never synced", "just now",
// minutes ("5m ago"), hours ("1h ago") or days ("1d ago"), each rounded down.
QString cacheAgeText(const std::optional<QDateTime>& cachedAt, const QDateTime& now);

} // namespace ravelin
