/*
 * Serves a fixed list of months to a table view, one row per month in the order given. The
 * constructor scans the months once to decide which optional columns exist, and columns_ then maps
 * a column number to its figure, title, width and tooltip. For text, colour and weight, data looks
 * up the month and the figure and asks cell, which holds the rules for each figure. Nothing
 * changes after construction and no change signals are emitted, so new months need a new model.
 */
#include "screens/finance/sales/income_by_month_model.h"

#include "screens/finance/sales/history_panels.h"
#include "utils/money_text.h"
#include "widgets/plain_label.h"

#include <QFont>
#include <QLocale>

#include <cmath>

namespace ravelin::sales {

// Chooses the columns for the whole table, so one month with a figure is enough to show its column
// for every row. There are six columns when no optional one applies and eleven when all do. The
// order of appending is the order shown.
IncomeByMonthModel::IncomeByMonthModel(QList<MonthlyIncome> months, Colours colours, QObject* parent)
    : QAbstractTableModel(parent), months_(std::move(months)), colours_(std::move(colours))
{
    bool otherShown = false;
    bool barShown = false;
    bool costShown = false;
    for (const MonthlyIncome& month : months_) {
        // Tested against zero rather than for being positive, so a month whose other sales come
        // out negative still brings the column in.
        otherShown = otherShown || month.otherPence != 0;
        barShown = barShown || month.barPence > 0;
        costShown = costShown || month.costedUnits > 0;
    }
    columns_ = {{Figure::month, QStringLiteral("Month"), 76, {}, {}}, {Figure::online, QStringLiteral("Online"), 90, {}, {}},
        {Figure::shopifyTill, QStringLiteral("Shopify till"), 90, {}, {}},
        {Figure::terminal, QStringLiteral("Terminal"), 90, {}, {}}};
    if (otherShown)
        columns_.append({Figure::other, QStringLiteral("Other"), 80,
            QStringLiteral("App sales with no bar-tab/pos-sale tag, plus orders whose channel could not be determined. "
                           "Shown so the columns add up to Total."),
            {}});
    columns_.append({Figure::total, QStringLiteral("Total"), 100, {}, {}});
    columns_.append({Figure::onReader, QStringLiteral("On reader"), 74,
        QStringLiteral("Share of the month's sales taken on the shop's own Stripe reader, as a percentage of Total. Not "
                       "a discrepancy."),
        {}});
    if (barShown)
        columns_.append({Figure::bar, QStringLiteral("Bar"), 90,
            QStringLiteral("What the bar took: tabs settled on the reader plus hand-rung custom sales. Already counted "
                           "inside the columns to the left — not an extra amount."),
            {}});
    // The three cost columns appear together or not at all; a month without costs then shows
    // dashes in them.
    if (costShown) {
        columns_.append({Figure::costOfGoods, QStringLiteral("Cost of goods"), 90,
            QStringLiteral("What the stock sold that month cost, at cost price."), {}});
        columns_.append({Figure::gross, QStringLiteral("Gross"), 90, QStringLiteral("Sales less cost of goods."), kHistoryGreen});
        columns_.append({Figure::net, QStringLiteral("Net"), 90,
            QStringLiteral("Gross profit less card fees and Shopify Capital repayments. Wages, rent and other overheads "
                           "are NOT deducted — see the Accounting screen for those."),
            kHistoryGreen});
    }
}

// A valid parent is a cell, and cells of a table have no children, hence zero.
int IncomeByMonthModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(months_.size()); }

int IncomeByMonthModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

// Works out text, colour and weight together, so that the roles data answers cannot disagree about
// a month. A cell without a tint leaves the colour to the view. Blank text means there was nothing
// to show for Other or Bar, while a dash means a cost figure is not available.
IncomeByMonthModel::Cell IncomeByMonthModel::cell(const MonthlyIncome& month, Figure figure) const
{
    // A fixed locale keeps month names in English whatever the system's language: March 2025 reads
    // "Mar 25".
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    switch (figure) {
    case Figure::month: return {locale.toString(month.month().date(), QStringLiteral("MMM yy"))};
    case Figure::online: return {money::grouped(month.onlinePence)};
    case Figure::shopifyTill: return {money::grouped(month.shopifyPosPence)};
    case Figure::terminal:
        return {money::grouped(month.terminalPence), month.terminalPence > 0 ? std::optional<QColor>(colours_.primary) : std::nullopt};
    case Figure::other: return {month.otherPence != 0 ? money::grouped(month.otherPence) : QString(), kHistoryAmber};
    case Figure::total: return {money::grouped(month.totalPence()), std::nullopt, true};
    // Rounded to the nearest whole number, with halves away from zero: a share of 33.5 reads
    // "34%".
    case Figure::onReader: return {QString::number(std::lround(month.stripeSharePercent())) + u'%', colours_.primary};
    case Figure::bar: return {month.barPence > 0 ? money::grouped(month.barPence) : QString(), colours_.muted};
    case Figure::costOfGoods:
        return {month.costedUnits < 1 ? QStringLiteral("—") : money::grouped(month.cogsPence), colours_.muted};
    case Figure::gross:
        // The profit and the margin are optional separately, so a gross profit can stand without
        // its percentage. With a margin of 39.6 the amount is followed by two spaces and "40%". A
        // result of exactly zero counts as green.
        if (const std::optional<qint64> gross = month.grossProfitPence()) {
            QString text = money::grouped(*gross);
            if (const std::optional<double> margin = month.grossMarginPercent())
                text += QStringLiteral("  ") + QString::number(std::lround(*margin)) + u'%';
            return {text, *gross >= 0 ? kHistoryGreen : kHistoryRed};
        }
        return {QStringLiteral("—"), colours_.muted};
    case Figure::net:
        if (const std::optional<qint64> net = month.netProfitPence())
            return {money::grouped(*net), *net >= 0 ? kHistoryGreen : kHistoryRed, true};
        return {QStringLiteral("—"), colours_.muted};
    }
    // Reached only by a value outside the enum, since each Figure returns above.
    return {};
}

// Answers one role at a time and computes the cell afresh for each, with nothing cached. An empty
// QVariant leaves the view's own default in place.
QVariant IncomeByMonthModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= months_.size() || index.column() >= columns_.size())
        return {};
    const MonthlyIncome& month = months_[index.row()];
    const Column& column = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole: return cell(month, column.figure).text;
    case Qt::ForegroundRole: {
        const std::optional<QColor> tint = cell(month, column.figure).tint;
        return tint ? QVariant(*tint) : QVariant();
    }
    case Qt::FontRole: {
        if (!cell(month, column.figure).semiBold)
            return {};
        // Only the weight is set, so the standard item delegate takes the family and size from the
        // view's font.
        QFont font;
        font.setWeight(QFont::DemiBold);
        return font;
    }
    case Qt::TextAlignmentRole:
        return column.figure == Figure::month ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case kMonthKeyRole: return month.monthKey;
    default: return {};
    }
}

QVariant IncomeByMonthModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return {};
    const Column& column = columns_[section];
    switch (role) {
    case Qt::DisplayRole: return column.title;
    // Columns without a tip return an empty QVariant, so no tooltip is offered for them.
    case Qt::ToolTipRole: return column.tip.isEmpty() ? QVariant() : QVariant(ui::plainToolTip(column.tip));
    // Gross and Net carry their own header colour; the other headers fall back to the muted one.
    case Qt::ForegroundRole: return column.headerColour.value_or(colours_.muted);
    case Qt::TextAlignmentRole:
        // Section 0 is the month column, which the constructor puts first, so this matches the
        // alignment data gives the cells below.
        return section == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole: {
        QFont font;
        font.setPointSizeF(font.pointSizeF() * 0.85);
        font.setWeight(QFont::DemiBold);
        return font;
    }
    default: return {};
    }
}

} // namespace ravelin::sales
