/*
 * Shows invoice lines as cards on which received bottles are shared out between locations. The
 * model picks the lines that get a card and maps card rows to line numbers; the delegate draws the
 * cards and turns taps and typing into calls on the session, which holds the quantities. Painting,
 * sizes, taps and the editor's place all take their geometry from layoutFor(), so what is drawn
 * and what can be tapped agree. After a change in the session, refresh() has to run for the set of
 * cards, the locations and the mode to follow.
 */
#include "screens/purchasing/invoice_import/allocation_cards.h"

#include "providers/purchasing/invoice_import_session.h"

#include <QApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace ravelin::purchasing {

namespace {

// Shared by the chip and the warning line; QPalette has no role for a warning.
const QColor kCardWarning(0xE6, 0x51, 0x00);

// Allocations are looked up by the same number as lines, but the two lists are separate, so the
// length is tested here before at() is used. A line whose allocation is an empty list still
// passes.
bool cardHasRows(const InvoiceImportState& s, qsizetype line)
{
    return line >= 0 && line < s.allocations.size();
}

// Whether "Add location" is offered: not in split mode, with locations loaded and one
// the line does not use yet.
bool offersAddLocation(const LineAllocation& rows, const QList<ShopifyLocation>& locations, ReceiptMode mode)
{
    if (mode == ReceiptMode::split || locations.isEmpty())
        return false;
    // A line with no rows can take any loaded location, so the choices need not be worked out. The
    // -1 stands for no row, where pickLocation() passes the row being changed.
    return rows.isEmpty() || allocationChoices(rows, -1, locations).size() > 0;
}

void drawCardButton(QPainter* painter, const QRect& rect, const QString& text, const QPalette& palette)
{
    painter->setPen(palette.color(QPalette::Mid));
    // A one-pixel outline is drawn one pixel past the right and bottom of its rectangle, so the
    // rectangle is shrunk by one to keep it inside.
    painter->drawRoundedRect(rect.adjusted(0, 0, -1, -1), 4, 4);
    painter->setPen(palette.color(QPalette::ButtonText));
    painter->drawText(rect, Qt::AlignCenter, text);
}

} // namespace

AllocationCardsModel::AllocationCardsModel(InvoiceImportSession& session, QObject* parent)
    : QAbstractListModel(parent), session_(session)
{
    refresh();
}

// The list is flat: a valid parent is itself a card and has no children.
int AllocationCardsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

QVariant AllocationCardsModel::data(const QModelIndex& index, int role) const
{
    // The index counts cards, not invoice lines. The line number is tested against the session
    // again because the session may have lost lines since the last refresh().
    const qsizetype line = lineAt(index.row());
    const InvoiceImportState& s = session_.state();
    if (line < 0 || line >= s.lines.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return s.lines.at(line).productName;
    case LineRole:
        return qint64(line);
    case SummaryRole:
        return allocationSummary(s.lines.at(line));
    case WarningRole:
        return cardHasRows(s, line) ? allocationWarning(s.allocations.at(line), s.lines.at(line).totalBottlesReceived())
                                    : QString();
    default:
        return {};
    }
}

// Locations and mode are taken over before a signal goes out, because the view answers the signals
// by asking for sizes, and those depend on both.
void AllocationCardsModel::refresh()
{
    locations_ = session_.locations();
    mode_ = session_.receiptMode();
    QList<qsizetype> shown;
    const QList<InvoiceLine>& lines = session_.state().lines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).totalBottlesReceived() >= 1 && !needsQtyAttention(lines.at(i)))
            shown.append(i);
    }
    // A reset makes the view drop its open editor and its selection, so it is kept for a real
    // change in which lines are shown.
    if (shown != lines_) {
        beginResetModel();
        lines_ = shown;
        endResetModel();
        return;
    }
    // The same cards: their heights may change (rows added, the tick), so the view
    // lays them out again without closing an open editor.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

// The view is also the parent, so it deletes the delegate along with itself.
AllocationCardDelegate::AllocationCardDelegate(InvoiceImportSession& session, AllocationCardsModel* cards, QListView* view)
    : QStyledItemDelegate(view), session_(session), cards_(cards), view_(view)
{
}

// Works down the card with y as the top of the next part. It reads the left, top and width of the
// rectangle but not its height, which lets sizeHint() ask before the height is known. A part that
// is not on the card keeps a null rectangle, and paint() and tap() test for that.
AllocationCardLayout AllocationCardDelegate::layoutFor(const QRect& rect, qsizetype line) const
{
    using L = AllocationCardLayout;
    AllocationCardLayout layout;
    const InvoiceImportState& s = session_.state();
    const int left = rect.left() + L::kPad;
    int y = rect.top() + L::kPad;
    layout.tick = QRect(left, y + 2, 20, 20);
    layout.name = QRect(left + 28, y, rect.width() - 2 * L::kPad - 28, L::kHeadHeight);
    y += L::kHeadHeight;
    layout.summary = QRect(left + 28, y, rect.width() - 2 * L::kPad - 28, L::kSummaryHeight);
    y += L::kSummaryHeight + 4;
    // An unticked line shows its head and summary alone, even when it has allocation rows.
    const bool receiving = line >= 0 && line < s.lines.size() && s.lines.at(line).receiveStock;
    if (receiving && cardHasRows(s, line)) {
        const LineAllocation& rows = s.allocations.at(line);
        const QList<ShopifyLocation>& locations = cards_->locations();
        const ReceiptMode mode = cards_->mode();
        const int indent = left + 28;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            L::Row row;
            int x = indent;
            row.location = QRect(x, y + 2, L::kLocationWidth, L::kButton);
            x += L::kLocationWidth + 8;
            row.decrease = QRect(x, y + 2, L::kButton, L::kButton);
            x += L::kButton + 4;
            row.qty = QRect(x, y + 2, L::kQtyWidth, L::kButton);
            x += L::kQtyWidth + 4;
            row.increase = QRect(x, y + 2, L::kButton, L::kButton);
            x += L::kButton + 8;
            // The last remaining row gets no Remove button, and in split mode no row does.
            if (mode != ReceiptMode::split && rows.size() > 1)
                row.remove = QRect(x, y + 2, 72, L::kButton);
            layout.rows.append(row);
            y += L::kRowHeight;
        }
        if (!allocationWarning(rows, s.lines.at(line).totalBottlesReceived()).isEmpty()) {
            layout.warning = QRect(indent, y, rect.width() - indent, L::kSummaryHeight);
            y += L::kSummaryHeight;
        }
        if (locations.isEmpty()) {
            layout.noLocations = QRect(indent, y, rect.width() - indent, L::kSummaryHeight);
            y += L::kSummaryHeight;
        }
        if (offersAddLocation(rows, locations, mode)) {
            layout.addLocation = QRect(indent, y + 2, 120, L::kButton);
            y += L::kRowHeight;
        }
    }
    // Two rows with nothing below them give kPad + kHeadHeight + kSummaryHeight + 4 + 2 *
    // kRowHeight + kPad.
    layout.height = y - rect.top() + L::kPad;
    return layout;
}

void AllocationCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const qsizetype line = index.data(AllocationCardsModel::LineRole).toLongLong();
    const InvoiceImportState& s = session_.state();
    if (line < 0 || line >= s.lines.size())
        return;
    const InvoiceLine& invoiceLine = s.lines.at(line);
    const QPalette& palette = option.palette;
    // The border is inset by 2 pixels to leave a gap between cards. The layout is still taken from
    // the full rectangle, as in tap(), so the parts stay where taps look for them.
    const QRect card = option.rect.adjusted(2, 2, -2, -2);
    const AllocationCardLayout layout = layoutFor(option.rect, line);
    // The view uses one painter for its items, so the pen, brush, font and hint set here are put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(palette.color(QPalette::Mid));
    painter->setBrush(palette.color(QPalette::Base));
    painter->drawRoundedRect(card, 8, 8);

    QStyleOptionButton tick;
    tick.rect = layout.tick;
    tick.state = QStyle::State_Enabled | (invoiceLine.receiveStock ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &tick, painter, view_);

    QFont bold = option.font;
    bold.setWeight(QFont::DemiBold);
    painter->setFont(bold);
    painter->setPen(palette.color(QPalette::Text));
    QString chip;
    // A linked line has no chip. An unlinked one reads \"Not stocked\" when it matched the
    // catalogue and \"New product\" when it did not.
    if (!isLinkedLine(invoiceLine))
        chip = invoiceLine.catalogueMatch ? QStringLiteral("Not stocked") : QStringLiteral("New product");
    const int chipWidth = chip.isEmpty() ? 0 : QFontMetrics(option.font).horizontalAdvance(chip) + 16;
    // The name gives way to the chip: chip text 70 pixels wide makes a chip of 86, and the name
    // loses 86 + 8 = 94. Without a chip it loses 8.
    const QRect nameRect = layout.name.adjusted(0, 0, -chipWidth - 8, 0);
    painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(bold).elidedText(invoiceLine.productName, Qt::ElideRight, nameRect.width()));
    painter->setFont(option.font);
    if (!chip.isEmpty()) {
        const QRect chipRect(layout.name.right() - chipWidth, layout.name.top() + 2, chipWidth, layout.name.height() - 4);
        painter->setPen(kCardWarning);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(chipRect, 8, 8);
        painter->drawText(chipRect, Qt::AlignCenter, chip);
    }
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(layout.summary, Qt::AlignVCenter | Qt::AlignLeft, allocationSummary(invoiceLine));

    if (cardHasRows(s, line) && invoiceLine.receiveStock) {
        const LineAllocation& rows = s.allocations.at(line);
        const QList<ShopifyLocation>& locations = cards_->locations();
        const bool split = cards_->mode() == ReceiptMode::split;
        // The row rectangles come from the layout and the quantities from the session, so the loop
        // stops at the shorter of the two.
        for (qsizetype i = 0; i < layout.rows.size() && i < rows.size(); ++i) {
            const AllocationCardLayout::Row& row = layout.rows.at(i);
            const QString label = allocationLocationLabel(rows.at(i).locationId, locations);
            painter->setPen(palette.color(QPalette::Text));
            // The arrow marks a location that opens a menu. In split mode tap() does not open one,
            // so no arrow is drawn.
            const QString shown = split ? label : label + QStringLiteral(" \u25be");
            painter->drawText(row.location.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                painter->fontMetrics().elidedText(shown, Qt::ElideRight, row.location.width() - 4));
            drawCardButton(painter, row.decrease, QStringLiteral("\u2212"), palette);
            painter->setPen(palette.color(QPalette::Mid));
            painter->drawRect(row.qty.adjusted(0, 0, -1, -1));
            painter->setPen(palette.color(QPalette::Text));
            painter->drawText(row.qty, Qt::AlignCenter, QString::number(rows.at(i).qty));
            drawCardButton(painter, row.increase, QStringLiteral("+"), palette);
            if (!row.remove.isNull())
                drawCardButton(painter, row.remove, QStringLiteral("Remove"), palette);
        }
        if (!layout.warning.isNull()) {
            painter->setPen(kCardWarning);
            painter->drawText(layout.warning, Qt::AlignVCenter | Qt::AlignLeft,
                allocationWarning(rows, invoiceLine.totalBottlesReceived()));
        }
        if (!layout.noLocations.isNull()) {
            painter->setPen(palette.color(QPalette::PlaceholderText));
            painter->drawText(layout.noLocations, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("No locations configured."));
        }
        if (!layout.addLocation.isNull()) {
            painter->setPen(palette.color(QPalette::Highlight));
            painter->drawText(layout.addLocation, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("+ Add location"));
        }
    }
    painter->restore();
}

QSize AllocationCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const qsizetype line = index.data(AllocationCardsModel::LineRole).toLongLong();
    // The height is a sum of fixed part heights, so it changes with the card's rows and messages
    // and not with its width.
    return {option.rect.width(), layoutFor(QRect(0, 0, std::max(option.rect.width(), 400), 0), line).height};
}

// Relies on editingRow_, which tap() sets before it opens the editor, since a model index names
// the card and not the row within it.
QWidget* AllocationCardDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const qsizetype line = index.data(AllocationCardsModel::LineRole).toLongLong();
    // Copied so that the typing handler keeps writing to the row this field was opened for, even
    // after editingRow_ has moved on.
    const qsizetype row = editingRow_;
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("allocationQtyField"));
    field->setAlignment(Qt::AlignCenter);
    // While typing, the validator lets through some numbers above the limit as unfinished, so the
    // session can still be handed one.
    field->setValidator(new QIntValidator(0, int(kMaxAllocationQty), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    // textEdited is sent for the user's typing and not for setText(), so a value written by
    // setEditorData() is not sent back to the session. An emptied field counts as 0.
    connect(field, &QLineEdit::textEdited, this, [this, line, row](const QString& text) {
        session_.setAllocationQty(line, row, text.isEmpty() ? 0 : text.toLongLong());
    });
    return field;
}

void AllocationCardDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const qsizetype line = index.data(AllocationCardsModel::LineRole).toLongLong();
    const InvoiceImportState& s = session_.state();
    auto* field = qobject_cast<QLineEdit*>(editor);
    // The row may have gone since the editor was opened, so its number is tested before the
    // quantity is read.
    if (!field || !cardHasRows(s, line) || editingRow_ < 0 || editingRow_ >= s.allocations.at(line).size())
        return;
    // With a limit of 100, typing 150 leaves 100 in the session, and the field is corrected to
    // 100. An empty field with quantity 0 is left empty, so the user can clear it and type a new
    // number without a 0 appearing.
    const qint64 qty = s.allocations.at(line).at(editingRow_).qty;
    // Only a value the user did not type (held to the limit) replaces the text.
    if (field->text().isEmpty() ? qty != 0 : field->text().toLongLong() != qty)
        field->setText(QString::number(qty));
}

void AllocationCardDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // Every keystroke is already in the session.
}

void AllocationCardDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const qsizetype line = index.data(AllocationCardsModel::LineRole).toLongLong();
    const AllocationCardLayout layout = layoutFor(option.rect, line);
    // An editor whose row is no longer in the layout is left where it is.
    if (editingRow_ >= 0 && editingRow_ < layout.rows.size())
        editor->setGeometry(layout.rows.at(editingRow_).qty);
}

// Finds the part of the card under the point and carries out its action; true means the tap was
// used. Each branch returns straight after its action, because a call on the session can change
// the rows the layout was worked out from.
bool AllocationCardDelegate::tap(const QModelIndex& index, const QRect& rect, const QPoint& at)
{
    const qsizetype line = index.data(AllocationCardsModel::LineRole).toLongLong();
    const InvoiceImportState& s = session_.state();
    if (line < 0 || line >= s.lines.size())
        return false;
    const AllocationCardLayout layout = layoutFor(rect, line);
    // The 20 by 20 tick takes taps in an area 4 pixels larger on each side, 28 by 28.
    if (layout.tick.adjusted(-4, -4, 4, 4).contains(at)) {
        session_.setReceiveStock(line, !s.lines.at(line).receiveStock);
        return true;
    }
    if (!layout.addLocation.isNull() && layout.addLocation.contains(at)) {
        session_.addAllocationRow(line);
        return true;
    }
    for (qsizetype i = 0; i < layout.rows.size(); ++i) {
        const AllocationCardLayout::Row& row = layout.rows.at(i);
        if (row.decrease.contains(at)) {
            session_.stepAllocationQty(line, i, -1);
            return true;
        }
        if (row.increase.contains(at)) {
            session_.stepAllocationQty(line, i, 1);
            return true;
        }
        if (!row.remove.isNull() && row.remove.contains(at)) {
            session_.removeAllocationRow(line, i);
            return true;
        }
        if (row.qty.contains(at)) {
            // Has to come before edit(), which calls createEditor() at once.
            editingRow_ = i;
            view_->edit(index);
            return true;
        }
        if (row.location.contains(at) && cards_->mode() != ReceiptMode::split) {
            // The rectangles are in viewport coordinates, while a popup menu is placed in screen
            // coordinates.
            pickLocation(line, i, view_->viewport()->mapToGlobal(row.location.bottomLeft()));
            return true;
        }
    }
    return false;
}

// popup() returns at once, so the choice is made after this function has ended. The handler
// therefore holds its own copies of line, row and location id, and the menu deletes itself when
// closed.
void AllocationCardDelegate::pickLocation(qsizetype line, qsizetype row, const QPoint& at)
{
    const InvoiceImportState& s = session_.state();
    if (!cardHasRows(s, line))
        return;
    auto* menu = new QMenu(view_);
    menu->setObjectName(QStringLiteral("allocationLocationMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The row is passed along so that the choices are worked out for the row being changed.
    for (const ShopifyLocation& location : allocationChoices(s.allocations.at(line), row, cards_->locations())) {
        menu->addAction(location.name, this, [this, line, row, id = location.id] {
            session_.setAllocationLocation(line, row, id);
        });
    }
    menu->popup(at);
}

bool AllocationCardDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Acts on the release of the left button. Other events return false, which leaves them to the
    // view's own handling.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // The mouse position and the item's rectangle are both in viewport coordinates, so they can be
    // compared as they are.
    return tap(index, option.rect, mouse->position().toPoint());
}

} // namespace ravelin::purchasing
