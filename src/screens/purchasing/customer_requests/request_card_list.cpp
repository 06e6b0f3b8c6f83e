/*
 * Feeds customer requests to an item view and paints each one as a card with clickable buttons.
 * The model holds the whole list plus the positions to show, and keeps its expanded and busy marks
 * by request id. The delegate's layout() is the one source of geometry: paint(), sizeHint() and
 * editorEvent() each compute it afresh from the model's current state, so the drawing, the row
 * height and the click areas agree. Clicks leave the delegate as signals; it has only a const
 * reference to the model, so expansion and busy state must be changed through the model, whose own
 * signals tell the view.
 */
#include "screens/purchasing/customer_requests/request_card_list.h"

#include "design/widgets/material_icon.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ravelin::purchasing {

QVariant RequestCardModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return requestAt(index.row()).shownProduct();
    return {};
}

// Each entry of rows must be a valid position in all. The comparisons read the old contents
// through requestAt(), so they have to finish before all_ and rows_ are replaced. Expanded and
// busy marks survive even a reset, because they are kept by id rather than by row.
void RequestCardModel::setShown(const QList<CustomerRequest>& all, QList<int> rows)
{
    bool sameRows = rows.size() == rows_.size();
    // The loop stops at the first differing id, and does not run at all when the counts differ,
    // which keeps requestAt() within the old rows.
    for (qsizetype i = 0; sameRows && i < rows.size(); ++i)
        sameRows = all.at(rows.at(i)).id == requestAt(int(i)).id;
    if (!sameRows) {
        beginResetModel();
        all_ = all;
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    QList<int> changed;
    // A list still sharing its data with all_ has equal contents, so the request by request
    // comparison can be skipped.
    if (!all.isSharedWith(all_)) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (!(all.at(rows.at(i)) == requestAt(int(i))))
                changed.append(int(i));
        }
    }
    all_ = all;
    rows_ = std::move(rows);
    // Emitted only after the new data is in place, since a view may read the row back at once.
    for (int row : changed)
        emit dataChanged(index(row), index(row));
}

QList<CustomerRequest> RequestCardModel::shown() const
{
    QList<CustomerRequest> shown;
    shown.reserve(rows_.size());
    for (int row : rows_)
        shown.append(all_.at(row));
    return shown;
}

// Busy is a mark, not a count: setting it twice and clearing it once leaves the card free. The id
// need not be among the shown rows; the mark is kept and applies once the request is shown.
void RequestCardModel::setBusy(const QString& requestId, bool busy)
{
    const bool changed = busy ? !busy_.contains(requestId) : busy_.contains(requestId);
    if (!changed)
        return;
    if (busy)
        busy_.insert(requestId);
    else
        busy_.remove(requestId);
    for (qsizetype row = 0; row < rows_.size(); ++row) {
        if (requestAt(int(row)).id == requestId)
            emit dataChanged(index(int(row)), index(int(row)));
    }
}

void RequestCardModel::toggleExpanded(int row)
{
    const QString id = requestAt(row).id;
    // remove() returns true only if the id was present, so a single lookup both collapses an
    // expanded card and detects a collapsed one.
    if (!expanded_.remove(id))
        expanded_.insert(id);
    // The card's height changes: the list lays it out again.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

QColor requestStatusColour(RequestStatus status)
{
    switch (status) {
    case RequestStatus::noted:
        return QColor(0x60, 0x7d, 0x8b);
    case RequestStatus::sourcing:
        return QColor(0x21, 0x96, 0xf3);
    case RequestStatus::ordered:
        return QColor(0x3f, 0x51, 0xb5);
    case RequestStatus::arrived:
        return QColor(0xff, 0x98, 0x00);
    case RequestStatus::completed:
        return QColor(0x4c, 0xaf, 0x50);
    case RequestStatus::unavailable:
        return QColor(0xf4, 0x43, 0x36);
    case RequestStatus::cancelled:
        return QColor(0x9e, 0x9e, 0x9e);
    }
    // Reached only for a value outside the listed enumerators. With no default label, a compiler
    // that warns about unhandled enumerators can point here when a status is added.
    return QColor(Qt::gray);
}

QString requestStatusIcon(RequestStatus status)
{
    switch (status) {
    case RequestStatus::noted:
        return QStringLiteral("sticky_note_2");
    case RequestStatus::sourcing:
        return QStringLiteral("travel_explore");
    case RequestStatus::ordered:
        return QStringLiteral("local_shipping");
    case RequestStatus::arrived:
        return QStringLiteral("inventory_2");
    case RequestStatus::completed:
        return QStringLiteral("check_circle");
    case RequestStatus::unavailable:
        return QStringLiteral("block");
    case RequestStatus::cancelled:
        return QStringLiteral("cancel");
    }
    return QString();
}

namespace {

constexpr int kCardMargin = 6;
constexpr int kCardPadding = 10;
constexpr int kCardButtonHeight = 26;
constexpr int kCardButtonGap = 6;

QFont requestCardFont(const QFont& base, RequestCardLayout::Line::Kind kind)
{
    QFont font = base;
    using Kind = RequestCardLayout::Line::Kind;
    if (kind == Kind::title || kind == Kind::heading)
        font.setBold(true);
    if (kind == Kind::italic)
        font.setItalic(true);
    // Small text is scaled from the view's font, so 10 pt becomes 9 pt. Kinds not tested here keep
    // the base font.
    if (kind == Kind::small)
        font.setPointSizeF(font.pointSizeF() * 0.9);
    return font;
}

} // namespace

// The model is held by reference and must outlive the delegate.
RequestCardDelegate::RequestCardDelegate(const RequestCardModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model)
{
}

// Works downwards with y as a running cursor, so the order of the steps is the order on the card.
// Line height and widths come from the base font for every kind of line; paint() elides the text
// with the font it really uses.
RequestCardLayout RequestCardDelegate::layout(
    const CustomerRequest& r, bool expanded, const QRect& rect, const QFont& font) const
{
    using Kind = RequestCardLayout::Line::Kind;
    RequestCardLayout out;
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height() + 4;
    const int left = rect.left() + kCardMargin + kCardPadding;
    // Margin and padding take 16 pixels on each side: a 400 pixel row leaves 368 for content.
    // Below 152 the content stays at 120.
    const int width = std::max(120, rect.width() - 2 * (kCardMargin + kCardPadding));
    int y = rect.top() + kCardMargin + kCardPadding;
    auto line = [&](const QString& text, Kind kind, int x = -1, int w = -1) {
        out.lines.append({QRect(x < 0 ? left : x, y, w < 0 ? width : w, lineHeight), text, kind});
        y += lineHeight;
    };

    const QString label = requestStatusLabel(r.status);
    // The 36 covers the 26 pixel inset where paint() puts the icon, plus 10 after the label; a
    // long-term request gets 18 more for its hourglass. A 60 pixel label gives a chip of 96, or
    // 114 when long-term. These figures must change together with the offsets in paint().
    const int chipWidth = metrics.horizontalAdvance(label) + 36 + (r.longTerm ? 18 : 0);
    out.statusChip = QRect(left + width - chipWidth, y, chipWidth, lineHeight);
    out.heading = QRect(left, y, width - chipWidth - 6, lineHeight);
    line(r.shownProduct(), Kind::title, left, width - chipWidth - 6);

    QString customer = r.customerName;
    if (r.customerPhone && !r.customerPhone->isEmpty())
        customer += QStringLiteral("   ") + *r.customerPhone;
    // Both preferences, doNotCall and text, get a chip. It is placed before the customer line is
    // added, because line() moves y on to the next line.
    if (r.contactPreference == ContactPreference::doNotCall || r.contactPreference == ContactPreference::text) {
        const QString pref = contactPreferenceLabel(r.contactPreference);
        const int customerWidth = metrics.horizontalAdvance(customer) + 12;
        out.preferenceChip = QRect(left + customerWidth, y, metrics.horizontalAdvance(pref) + 16, lineHeight);
    }
    line(customer, Kind::plain);
    line(requestCardDetailLine(r), Kind::small);
    if (r.notes && !r.notes->isEmpty())
        line(QStringLiteral("“") + *r.notes + QStringLiteral("”"), Kind::italic);
    // An outstanding contact takes precedence: an earlier contact date is shown only when none is
    // due.
    if (r.needsContact())
        line(QStringLiteral("It's here — the customer still needs telling."), Kind::warning);
    else if (r.contactedAt)
        line(QStringLiteral("Contacted ") + requestDate(*r.contactedAt), Kind::small);

    auto buttonRow = [&](const QList<RequestCardButton>& buttons) {
        if (buttons.isEmpty())
            return;
        y += 4;
        int x = left;
        for (const RequestCardButton& button : buttons) {
            const int w = metrics.horizontalAdvance(button.label) + 24;
            // Wraps when the button would pass the right edge, but never for the first in a row,
            // so an overwide button still gets placed. With left 16 and width 368 the edge is 384:
            // 150 pixel buttons start at 16 and 172, and the third, which would end at 478, moves
            // down 32 pixels.
            if (x > left && x + w > left + width) {
                x = left;
                y += kCardButtonHeight + kCardButtonGap;
            }
            out.buttons.append({QRect(x, y, w, kCardButtonHeight), button});
            x += w + kCardButtonGap;
        }
        y += kCardButtonHeight + 4;
    };
    buttonRow(requestCardButtons(r));

    if (expanded) {
        out.lines.append({QRect(left, y + 2, width, 1), QString(), Kind::divider});
        y += 6;
        for (const QString& text : requestCardMoreLines(r))
            line(text, Kind::plain);
        buttonRow(requestCardMoreButtons(r));
        const QStringList history = requestHistoryLines(r);
        if (!history.isEmpty()) {
            line(QStringLiteral("History"), Kind::heading);
            for (const QString& text : history)
                line(text, Kind::small);
        }
    }
    y += kCardPadding;
    out.card = QRect(rect.left() + kCardMargin, rect.top() + kCardMargin, rect.width() - 2 * kCardMargin,
        y - rect.top() - kCardMargin);
    // The height includes the outer margin on both sides. If y ends 200 below the row's top, the
    // card spans 6 to 200 and the row is 206 tall.
    out.height = y - rect.top() + kCardMargin;
    return out;
}

// Pixmaps are made once per name, colour and size. The key uses colour.name(), which leaves out
// alpha. The reference points into the hash, so use it before the next call, whose insertion may
// move the entries.
const QPixmap& RequestCardDelegate::icon(const QString& name, const QColor& colour, int side) const
{
    const QString key = name + colour.name() + QString::number(side);
    auto found = icons_.find(key);
    if (found == icons_.end())
        found = icons_.insert(key, ui::materialPixmap(name, side, colour));
    return *found;
}

void RequestCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using Kind = RequestCardLayout::Line::Kind;
    const CustomerRequest& r = model_.requestAt(index.row());
    const bool expanded = model_.isExpanded(index.row());
    const RequestCardLayout card = layout(r, expanded, option.rect, option.font);
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor orange(0xff, 0x98, 0x00);
    QColor fill = palette.color(QPalette::Base);
    if (r.needsContact())
        fill = QColor(orange.red(), orange.green(), orange.blue(), 40);
    painter->setPen(QPen(r.needsContact() ? orange : palette.color(QPalette::Mid), 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(card.card, 8, 8);

    for (const RequestCardLayout::Line& line : card.lines) {
        if (line.kind == Kind::divider) {
            painter->fillRect(line.rect, palette.color(QPalette::Mid));
            continue;
        }
        painter->setFont(requestCardFont(option.font, line.kind));
        QColor colour = palette.color(QPalette::Text);
        if (line.kind == Kind::small)
            colour = palette.color(QPalette::PlaceholderText);
        if (line.kind == Kind::warning)
            colour = orange.darker(130);
        painter->setPen(colour);
        const QString shownText = QFontMetrics(painter->font()).elidedText(line.text, Qt::ElideRight, line.rect.width());
        painter->drawText(line.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText);
    }
    // The expand arrow at the heading's end, a progress mark there while the card is busy.
    const bool busy = model_.isBusy(index.row());
    const QRect arrow(card.heading.right() - 18, card.heading.top() + (card.heading.height() - 18) / 2, 18, 18);
    if (busy) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree: this starts at twelve o'clock and runs
        // anticlockwise for three quarters, leaving the upper right open.
        painter->drawArc(arrow.adjusted(2, 2, -2, -2), 90 * 16, 270 * 16);
    } else {
        painter->drawPixmap(arrow.topLeft(),
            icon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), palette.color(QPalette::Text), 18));
    }

    const QColor statusColour = requestStatusColour(r.status);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(statusColour.red(), statusColour.green(), statusColour.blue(), 40));
    painter->drawRoundedRect(card.statusChip.adjusted(0, 1, 0, -1), 10, 10);
    painter->drawPixmap(card.statusChip.left() + 6, card.statusChip.top() + (card.statusChip.height() - 16) / 2,
        icon(requestStatusIcon(r.status), statusColour, 16));
    painter->setPen(statusColour.darker(120));
    // The text lines leave their own font on the painter. The chips and buttons were measured with
    // the base font, so it has to be restored before they are drawn.
    painter->setFont(option.font);
    painter->drawText(card.statusChip.adjusted(26, 0, r.longTerm ? -18 : 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
        requestStatusLabel(r.status));
    if (r.longTerm)
        painter->drawPixmap(card.statusChip.right() - 16, card.statusChip.top() + (card.statusChip.height() - 14) / 2,
            icon(QStringLiteral("hourglass_empty"), statusColour, 14));

    if (!card.preferenceChip.isEmpty()) {
        const QColor error = QColor(0xd3, 0x2f, 0x2f);
        painter->setPen(QPen(error, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(card.preferenceChip.adjusted(0, 2, 0, -2), 8, 8);
        painter->drawText(card.preferenceChip, Qt::AlignCenter, contactPreferenceLabel(r.contactPreference));
    }

    const QPalette::ColorGroup group = busy ? QPalette::Disabled : QPalette::Active;
    for (const auto& [rect, button] : card.buttons) {
        const bool prominent = button.prominent && !busy;
        const QColor primary = palette.color(group, QPalette::Highlight);
        painter->setPen(QPen(prominent ? primary : palette.color(group, QPalette::Mid), 1));
        painter->setBrush(prominent ? primary : palette.color(group, QPalette::Button));
        painter->drawRoundedRect(rect, 6, 6);
        painter->setPen(prominent ? palette.color(group, QPalette::HighlightedText) : palette.color(group, QPalette::ButtonText));
        painter->drawText(rect, Qt::AlignCenter, button.label);
    }
    painter->restore();
}

QSize RequestCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The card is as wide as the list's viewport, whatever rectangle the list asks with.
    QRect rect = option.rect;
    // The width decides where buttons wrap and so how tall the card is, which is why the height
    // must be computed for the width the card is painted with.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        rect.setWidth(view->viewport()->width());
    const RequestCardLayout card = layout(model_.requestAt(index.row()), model_.isExpanded(index.row()), rect, option.font);
    return QSize(rect.width(), card.height);
}

bool RequestCardDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Presses and double clicks are reported as handled but do nothing; the work happens on
    // release. Other event types are left to the view.
    if (event->type() != QEvent::MouseButtonRelease)
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    const CustomerRequest& r = model_.requestAt(index.row());
    const RequestCardLayout card = layout(r, model_.isExpanded(index.row()), option.rect, option.font);
    for (const auto& [rect, button] : card.buttons) {
        if (rect.contains(at)) {
            // A click on a busy card's button is still consumed, but sends no action.
            if (!model_.isBusy(index.row()))
                emit actionPressed(r.id, button.action);
            return true;
        }
    }
    if (card.heading.contains(at) || card.statusChip.contains(at)) {
        emit headingPressed(index.row());
        return true;
    }
    return false;
}

} // namespace ravelin::purchasing
