/*
 * Presents one page of pricing rows to a table view, with ticks, colours and supplier offer
 * counts. The owner supplies rows, selection and counts through the setters, and data() formats
 * them on demand. Ticking a box does not change the model: setData() emits selectionToggled, and
 * the owner answers by calling setSelected(). Rows are matched to the selection and the counts by
 * variant id, so both may name variants that are not on this page.
 */
#include "screens/pricing/pricing_table_model.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "utils/money_text.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

namespace ravelin::pricing {

namespace {

const QString kDash = QStringLiteral("\u2014");

// A missing amount becomes a dash, while a known amount of zero is still printed as money.
QString poundsOr(const std::optional<qint64>& pence)
{
    return pence ? money::pounds(*pence) : kDash;
}

// The cost is tested first, so a row without one is neutral whatever its other values. Good is
// what remains when a row is neither low nor mid.
StatusTone rowToneOf(const PricingRow& row)
{
    if (!row.hasCost())
        return StatusTone::neutral;
    if (row.isLow())
        return StatusTone::bad;
    if (row.isMid())
        return StatusTone::warning;
    return StatusTone::good;
}

// Up to three lines: title, variant title and SKU. Empty parts are left out together with their
// line break.
QString productText(const PricingRow& row)
{
    QString text = row.title;
    if (!row.variantTitle.isEmpty())
        text += QLatin1Char('\n') + row.variantTitle;
    if (row.sku && !row.sku->isEmpty())
        text += QStringLiteral("\nSKU: ") + *row.sku;
    return text;
}

QString tick(bool flag)
{
    return flag ? QStringLiteral("\u2713") : QString();
}

} // namespace

// No offers leave the cell blank for every role, one offer shows the icon alone, and two or more
// add the number beside it.
QVariant PricingTableModel::supplierCell(int offers, int role) const
{
    if (offers <= 0)
        return {};
    switch (role) {
    case Qt::DisplayRole: return offers >= 2 ? QString::number(offers) : QString();
    case Qt::DecorationRole: {
        // Drawn once per text colour, not for every cell the view asks about.
        const QColor colour = QGuiApplication::palette().color(QPalette::Text);
        // A change of palette alters the text colour and so renews the icon; the null test covers
        // the first call.
        if (colour != shopIconColour_ || shopIcon_.isNull()) {
            shopIcon_ = ui::materialIcon(QStringLiteral("storefront"), colour, 18);
            shopIconColour_ = colour;
        }
        return shopIcon_;
    }
    case Qt::ToolTipRole: return QStringLiteral("View supplier prices");
    default: return {};
    }
}

PricingTableModel::PricingTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void PricingTableModel::setRows(QList<PricingRow> rows, const QSet<QString>& selected)
{
    beginResetModel();
    rows_ = std::move(rows);
    // Replaced inside the reset together with the rows, so the view does not draw new rows with
    // old ticks.
    selected_ = selected;
    endResetModel();
}

void PricingTableModel::setSelected(const QSet<QString>& selected)
{
    // Only the boxes whose tick changes are repainted: a change of the cells makes the
    // view measure their rows again.
    int first = -1;
    int last = -1;
    for (int row = 0; row < rows_.size(); ++row) {
        const QString& id = rows_[row].variantId;
        // Compares old and new before selected_ is overwritten below. If rows 3 and 7 differ, the
        // signal covers 3 to 7; if none differs, no signal is sent.
        if (selected_.contains(id) != selected.contains(id)) {
            if (first < 0)
                first = row;
            last = row;
        }
    }
    selected_ = selected;
    if (first >= 0)
        emit dataChanged(index(first, ProductColumn), index(last, ProductColumn), {Qt::CheckStateRole});
}

void PricingTableModel::setOfferCounts(QHash<QString, int> counts)
{
    offerCounts_ = std::move(counts);
    // With no rows the last index would be row -1, so nothing is emitted. No roles are named
    // because text, icon and tooltip can all change with a count.
    if (!rows_.isEmpty())
        emit dataChanged(index(0, SupplierColumn), index(int(rows_.size()) - 1, SupplierColumn));
}

// Gives 0 both for a row out of range and for a variant without a count, so callers need no check
// of their own.
int PricingTableModel::offerCount(int row) const
{
    return row >= 0 && row < rows_.size() ? offerCounts_.value(rows_[row].variantId) : 0;
}

int PricingTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int PricingTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PricingTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const PricingRow& row = rows_[index.row()];
    const int column = index.column();
    // Comes before the role tests, so supplierCell() answers every role of this column and the
    // general alignment does not apply to it.
    if (column == SupplierColumn)
        return supplierCell(offerCount(index.row()), role);
    if (role == Qt::CheckStateRole && column == ProductColumn)
        return selected_.contains(row.variantId) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) {
        // Relies on the columns from cost to margin per cent being next to each other in the enum.
        const bool numeric = (column >= CostColumn && column <= MarginPctColumn) || column == SuggestedColumn;
        return QVariant::fromValue(Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role == Qt::ForegroundRole) {
        if (column == MarginGbpColumn || column == MarginPctColumn)
            return statusForeground(StatusTheme(), rowToneOf(row));
        // The ticks in all three band columns use the good tone, also the one for low margins; the
        // warning colours appear on the margin figures.
        if (column >= LowColumn && column <= HighColumn)
            return statusForeground(StatusTheme(), StatusTone::good);
        return {};
    }
    if (role == Qt::FontRole && (column == PriceColumn || column == MarginPctColumn)) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case ProductColumn: return productText(row);
    case SuppliersColumn: return row.suppliers && !row.suppliers->isEmpty() ? *row.suppliers : kDash;
    case CostColumn: return poundsOr(row.costPence());
    case WithVatColumn: return poundsOr(row.costWithVatPence());
    case CompareAtColumn: return poundsOr(row.compareAtPence);
    case PriceColumn: return money::pounds(row.pricePence);
    case MarginGbpColumn: return poundsOr(row.marginPence());
    case MarginPctColumn: {
        const std::optional<double> pct = row.marginPct();
        return pct ? money::fixed(*pct, 1) + QLatin1Char('%') : kDash;
    }
    case LowColumn: return tick(row.isLow());
    case MidColumn: return tick(row.isMid());
    case HighColumn: return tick(row.isHigh());
    case SuggestedColumn: return poundsOr(row.suggestedPence());
    default: return {};
    }
}

QVariant PricingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Titles are looked up by section number, so their order must follow the column enum. A
    // section past the last title gets an empty value.
    static const QStringList titles{QStringLiteral("Product / Variant"), QStringLiteral("Suppliers"),
        QStringLiteral("Cost"), QStringLiteral("+VAT"), QStringLiteral("Comp@"), QStringLiteral("Price"),
        QStringLiteral("Margin £"), QStringLiteral("Margin %"), QStringLiteral("<20%"), QStringLiteral("20–30%"),
        QStringLiteral(">30%"), QStringLiteral("@30% retail"), QStringLiteral("Supplier £")};
    return section >= 0 && section < titles.size() ? titles[section] : QVariant();
}

Qt::ItemFlags PricingTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Without this flag a standard delegate ignores clicks on the tick box, and setData() would
    // not be reached.
    if (index.isValid() && index.column() == ProductColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

// Returns true once the wish has been passed on, though selected_ is unchanged until the owner
// calls setSelected(). Other columns and roles are refused.
bool PricingTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() != ProductColumn || role != Qt::CheckStateRole)
        return false;
    // Copied rather than referenced, so the id stays valid if a slot replaces the rows.
    const QString id = rows_[index.row()].variantId;
    const bool selected = value.toInt() == Qt::Checked;
    emit selectionToggled(id, selected);
    return true;
}

} // namespace ravelin::pricing
