/*
 * Turns the session's invoice lines into rows of a review table and draws its one custom cell.
 * rebuild() filters the lines and flattens each kept one into a Row of ready text, tones and
 * switches, so data() and flags() look values up and do no price work. Edits travel the other way:
 * a tick goes through setData() to the session, and the delegate turns presses on the sell cell
 * into signals. Neither path writes rows_; rebuild() alone does, so an edit shows in the table
 * once rebuild() has run again.
 */
#include "screens/purchasing/invoice_import/price_review_table.h"

#include "providers/purchasing/invoice_import_session.h"
#include "utils/money_text.h"

#include <QApplication>
#include <QColor>
#include <QMouseEvent>
#include <QPainter>

namespace ravelin::purchasing {

namespace {

constexpr int kChipGap = 4;
constexpr int kChipPadding = 6;
const QColor kReviewOrange(0xE6, 0x51, 0x00);
const QColor kReviewRed(0xC6, 0x28, 0x28);

// A missing value becomes a long dash, which keeps an unknown price apart from a real zero.
QString reviewPounds(std::optional<double> value)
{
    return value ? QStringLiteral("\u00a3") + money::fixed(*value, 2) : QStringLiteral("\u2014");
}

PriceReviewModel::Row reviewRowOf(const InvoiceLine& line, qsizetype position, pricing::RoundMode mode)
{
    PriceReviewModel::Row row;
    row.position = position;
    row.name = line.productName;
    row.unitSize = line.unitSize.value_or(QString());
    // The negative price is tested first, so a flagged case line at -12.00 asks for a check of the
    // price and not of the pack size. A line that isn't flagged gets no text, whatever its price.
    if (line.costChangeFlagged && line.casePrice < 0)
        row.flag = QStringLiteral("Negative price \u2014 check");
    else if (line.costChangeFlagged)
        row.flag = line.billedByCase() ? QStringLiteral("Check pack size") : QStringLiteral("Large change \u2014 check");
    row.pack = line.effectivePackSize();
    row.packEditable = line.billedByCase();
    row.packCorrected = line.packSizeOverride.has_value();
    row.oldCost = reviewPounds(reviewOldCost(line));
    row.newCost = reviewPounds(reviewNewCost(line));
    row.costOverridden = line.overrideCostPrice.has_value();
    row.costChanged = line.hasPriceChange();
    row.delta = reviewDeltaText(line);
    row.oldSell = reviewPounds(line.currentSellPrice);
    // Used twice: its text fills the cell, and its presence decides below whether the sell tick
    // can be used.
    const std::optional<double> proposed = reviewProposedSell(line, mode);
    row.proposed = reviewPounds(proposed);
    row.sellOverridden = line.overrideSellPrice.has_value();
    row.chips = sellChips(line, mode);
    row.rrp = reviewPounds(line.effectiveRrp);
    // Without an RRP the tone stays 0. When both clashes hold, the proposed price wins and gives
    // 2; the tone is 1 only when sellPriceExceedsRrp holds alone.
    if (line.effectiveRrp)
        row.rrpTone = line.proposedExceedsRrp ? 2 : line.sellPriceExceedsRrp ? 1 : 0;
    row.updateCost = line.updateCostPrice;
    // An override enables the tick even on a line with no price change of its own.
    row.costEnabled = line.hasPriceChange() || line.overrideCostPrice;
    row.updateSell = line.updateSellPrice;
    row.sellEnabled = proposed.has_value();
    return row;
}

} // namespace

PriceReviewModel::PriceReviewModel(InvoiceImportSession& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session)
{
    rebuild();
}

// Builds a complete new list first and then compares it with the shown one, choosing the gentlest
// update: a reset makes views drop their selection and current cell, while dataChanged leaves both
// alone.
void PriceReviewModel::rebuild()
{
    const QList<InvoiceLine>& lines = session_.state().lines;
    const pricing::RoundMode mode = session_.roundMode();
    QList<Row> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isPriceReviewLine(lines.at(i)))
            rows.append(reviewRowOf(lines.at(i), i, mode));
    }
    // Two lists match when they hold the same positions in the same order, whatever the contents.
    // Shown positions 0, 3, 5 against new 0, 3 fail on size, and against 0, 4, 5 on the second
    // entry. The size test comes first because the loop indexes both lists with one counter.
    bool sameRows = rows.size() == rows_.size();
    for (qsizetype i = 0; sameRows && i < rows.size(); ++i)
        sameRows = rows.at(i).position == rows_.at(i).position;
    if (!sameRows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    // Here both lists have equal length, so the indexes line up. Row's defaulted comparison covers
    // all its fields, so a field added to Row is picked up without a change here.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == rows_.at(i))
            continue;
        rows_[i] = rows.at(i);
        // Announces the full width of the row, since one change in a line can touch several
        // columns.
        emit dataChanged(index(int(i), 0), index(int(i), kColumns - 1));
    }
}

// The table is flat, so a valid parent has no rows or columns under it, as Qt expects of a table
// model.
int PriceReviewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int PriceReviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant PriceReviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList kHeaders = {QStringLiteral("Product"), QStringLiteral("Pack"), QStringLiteral("Old Cost"),
        QStringLiteral("New Cost"), QStringLiteral("\u0394%"), QStringLiteral("Old Sell"), QStringLiteral("Prop. Sell"),
        QStringLiteral("RRP"), QStringLiteral("\u2713 Cost"), QStringLiteral("\u2713 Sell")};
    // This bound also protects the lookup in kHeaders, whose texts must stay in the order of the
    // Column enum.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return {};
    if (role == Qt::DisplayRole)
        return kHeaders.at(section);
    // A range test on the enum: the columns from pack to propSell must stay next to each other.
    // data() aligns the cells by the same range.
    if (role == Qt::TextAlignmentRole && section >= pack && section <= propSell)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant PriceReviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_.at(index.row());
    // Read from the application palette on each call, so a palette change shows at the next
    // repaint without a rebuild.
    const QColor accent = QApplication::palette().color(QPalette::Link);
    const QColor primary = QApplication::palette().color(QPalette::Highlight);
    if (role == kPositionRole)
        return qlonglong(row.position);
    if (role == Qt::TextAlignmentRole && index.column() >= pack && index.column() <= propSell)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    switch (index.column()) {
    case product:
        if (role == Qt::DisplayRole) {
            QString text = row.name;
            if (!row.unitSize.isEmpty())
                text += u'\n' + row.unitSize;
            if (!row.flag.isEmpty())
                text += QStringLiteral("\n\u2691 ") + row.flag;
            return text;
        }
        if (role == Qt::ForegroundRole && !row.flag.isEmpty())
            return kReviewOrange;
        return {};
    case pack:
        if (role == Qt::DisplayRole)
            return QString::number(row.pack) + (row.packEditable ? QStringLiteral(" \u270e") : QString());
        if (role == Qt::ForegroundRole)
            return row.packCorrected ? accent : QApplication::palette().color(QPalette::PlaceholderText);
        return {};
    case oldCost:
        return role == Qt::DisplayRole ? QVariant(row.oldCost) : QVariant();
    case newCost:
        if (role == Qt::DisplayRole)
            return row.newCost + QStringLiteral(" \u270e");
        // An overridden cost takes the accent colour even if the cost changed as well; a plain
        // change takes the highlight colour.
        if (role == Qt::ForegroundRole && (row.costOverridden || row.costChanged))
            return row.costOverridden ? accent : primary;
        return {};
    case deltaPct:
        return role == Qt::DisplayRole ? QVariant(row.delta) : QVariant();
    case oldSell:
        return role == Qt::DisplayRole ? QVariant(row.oldSell) : QVariant();
    case propSell:
        if (role == Qt::DisplayRole)
            return row.proposed;
        if (role == Qt::ForegroundRole && row.sellOverridden)
            return accent;
        // The delegate reads these maps by key: label, amount, marked and red. A key renamed here
        // without changing the delegate would quietly give empty text, 0 or false there.
        if (role == kChipsRole) {
            QVariantList chips;
            for (const SellChip& chip : row.chips)
                chips.append(QVariantMap{{"label", chip.label()}, {"amount", chip.amount}, {"marked", chip.marked},
                    {"red", chip.name == QLatin1String("RRP") && row.rrpTone == 2}});
            return chips;
        }
        return {};
    case rrp:
        if (role == Qt::DisplayRole)
            return row.rrpTone == 0 ? row.rrp : row.rrp + QStringLiteral(" \u26a0");
        if (role == Qt::ForegroundRole && row.rrpTone > 0)
            return row.rrpTone == 2 ? kReviewRed : kReviewOrange;
        return {};
    case tickCost:
        return role == Qt::CheckStateRole ? QVariant(row.updateCost ? Qt::Checked : Qt::Unchecked) : QVariant();
    case tickSell:
        return role == Qt::CheckStateRole ? QVariant(row.updateSell ? Qt::Checked : Qt::Unchecked) : QVariant();
    default:
        return {};
    }
}

// A tick that can't be used keeps its checkable flag and loses only the enabled one, so it is
// greyed rather than taken away. The other columns are enabled but neither selectable nor editable
// through the view.
Qt::ItemFlags PriceReviewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Row& row = rows_.at(index.row());
    if (index.column() == tickCost)
        return row.costEnabled ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable;
    if (index.column() == tickSell)
        return row.sellEnabled ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

bool PriceReviewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Refuses a disabled tick even when the call comes from code and not from a click.
    if (role != Qt::CheckStateRole || !index.isValid() || !(flags(index) & Qt::ItemIsEnabled))
        return false;
    const bool on = value.toInt() == Qt::Checked;
    // The session counts in its own lines, so the table row has to be translated before the call.
    const qsizetype position = rows_.at(index.row()).position;
    if (index.column() == tickCost)
        session_.setUpdateCost(position, on);
    else if (index.column() == tickSell)
        session_.setUpdateSell(position, on);
    else
        return false;
    return true;
}

// ---- The sell candidates' cell ---------------------------------------------------------

QList<QRect> SellCandidatesDelegate::chipRects(const QRect& cell, const QFontMetrics& metrics, const QVariantList& chips)
{
    QList<QRect> rects;
    const int top = cell.top() + cell.height() / 2 + 1;
    const int height = metrics.height() + 2;
    int left = cell.left() + 2;
    // With label widths of 30 and 20, the first chip is 30 + 12 = 42 wide at left 2, and the
    // second is 32 wide at 2 + 42 + 4 = 48. Chips never wrap or shrink, so a narrow column cuts
    // them off.
    for (const QVariant& chip : chips) {
        const int width = metrics.horizontalAdvance(chip.toMap().value(QStringLiteral("label")).toString()) + 2 * kChipPadding;
        rects.append(QRect(left, top, width, height));
        left += width + kChipGap;
    }
    return rects;
}

// Draws the whole cell itself without calling the base paint, so text and chips are all that
// appears here. The painter is shared with other cells, hence the save and restore around the
// font, pen and brush changes.
void SellCandidatesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    painter->save();
    QFont bold = opt.font;
    bold.setWeight(QFont::DemiBold);
    painter->setFont(bold);
    const QVariant tone = index.data(Qt::ForegroundRole);
    painter->setPen(tone.isValid() ? tone.value<QColor>() : opt.palette.color(QPalette::Text));
    const QRect top(opt.rect.left() + 2, opt.rect.top(), opt.rect.width() - 4, opt.rect.height() / 2);
    painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString() + QStringLiteral(" \u270e"));
    const QVariantList chips = index.data(PriceReviewModel::kChipsRole).toList();
    const QList<QRect> rects = chipRects(opt.rect, QFontMetrics(opt.font), chips);
    const QColor accent = opt.palette.color(QPalette::Link);
    for (qsizetype i = 0; i < chips.size(); ++i) {
        const QVariantMap chip = chips.at(i).toMap();
        const bool marked = chip.value(QStringLiteral("marked")).toBool();
        QFont font = opt.font;
        font.setBold(marked);
        painter->setFont(font);
        // An unmarked chip gets a fully transparent fill, so only its outline shows.
        QColor fill = accent;
        fill.setAlphaF(marked ? 0.18 : 0.0);
        painter->setBrush(fill);
        painter->setPen(marked ? accent : opt.palette.color(QPalette::Mid));
        painter->drawRoundedRect(rects.at(i), 6, 6);
        painter->setPen(chip.value(QStringLiteral("red")).toBool() ? QColor(0xC6, 0x28, 0x28) : opt.palette.color(QPalette::Text));
        painter->drawText(rects.at(i), Qt::AlignCenter, chip.value(QStringLiteral("label")).toString());
    }
    painter->restore();
}

QSize SellCandidatesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariantList chips = index.data(PriceReviewModel::kChipsRole).toList();
    const QFontMetrics metrics(option.font);
    // 80 is the least width. Only the right edges count, so the cell passed in can have no width:
    // chips of 42 and 32 end at pixel 79, giving 83. The height leaves room for two text lines, 2
    // * 16 + 12 = 44 at a font height of 16.
    int width = 80;
    for (const QRect& rect : chipRects(QRect(0, 0, 0, 2 * metrics.height() + 8), metrics, chips))
        width = std::max(width, rect.right() + 4);
    return {width, 2 * metrics.height() + 12};
}

bool SellCandidatesDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Acts on the release, so one click gives one signal. The check also makes the cast to
    // QMouseEvent below valid.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QVariantList chips = index.data(PriceReviewModel::kChipsRole).toList();
    const QList<QRect> rects = chipRects(option.rect, QFontMetrics(option.font), chips);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(at)) {
            // Sends the chip's stored amount and not its label, so nothing is lost to the label's
            // formatting.
            emit chipPressed(index.row(), chips.at(i).toMap().value(QStringLiteral("amount")).toDouble());
            return true;
        }
    }
    // The upper half stands for the proposed price. In a cell 44 high from 0 that is y below 22,
    // while chips start at 23, so the two areas can't overlap. A press in the gaps between chips
    // is left unhandled.
    if (at.y() < option.rect.top() + option.rect.height() / 2) {
        emit proposedPressed(index.row());
        return true;
    }
    return false;
}

} // namespace ravelin::purchasing
