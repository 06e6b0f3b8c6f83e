/*
 * Feeds and paints the list of items in a stock count. show compares the new items with those
 * shown last, first by the positions that changed, then by walking old and new rows side by side,
 * and where neither serves it resets the model. The model's signals reach the view, which has the
 * delegate paint; the delegate reads the whole item through item() and not through roles.
 * Painting, clicks and tooltips all take a button's place from buttonRect, so what is drawn and
 * what answers the mouse agree. A click leaves as the pressed signal, and no item is altered here.
 */
#include "screens/stock_take/count_item_list.h"

#include "design/widgets/material_icon.h"
#include "platform/value_releaser.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace ravelin::stock_take {

namespace {

// Side of a button in pixels; kCountWidth is the gap between minus and plus, in which paint writes
// the count.
constexpr int kButton = 32;
constexpr int kCountWidth = 32;

// Takes the font by value, so each text in a row starts from the same unchanged base.
QFont sized(QFont font, int points, int weight)
{
    font.setPointSize(points);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

QString itemFilterLabel(ItemFilter filter)
{
    switch (filter) {
    case ItemFilter::all:
        return QStringLiteral("All");
    case ItemFilter::pending:
        return QStringLiteral("Pending");
    case ItemFilter::counted:
        return QStringLiteral("Counted");
    case ItemFilter::skipped:
        return QStringLiteral("Skipped");
    }
    // Reached only by a value outside the enumerators; with no default case, the compiler can warn
    // about a new filter that has no label.
    return {};
}

// The one test of whether an item has a row. shownRows, followedInPlace and followed all ask it;
// if one of them used another rule, their rows would disagree.
bool passes(ItemFilter filter, const StockTakeItem& item)
{
    switch (filter) {
    case ItemFilter::all:
        return true;
    case ItemFilter::pending:
        return item.status == StockTakeItemStatus::pending;
    case ItemFilter::counted:
        return item.status == StockTakeItemStatus::counted;
    case ItemFilter::skipped:
        return item.status == StockTakeItemStatus::skipped;
    }
    return false;
}

CountItemModel::CountItemModel(std::shared_ptr<platform::ValueReleaser> releaser, QObject* parent)
    : QAbstractListModel(parent), releaser_(std::move(releaser))
{
}

// Tries the cheapest way first: followedInPlace looks only at the changed positions, and only when
// it returns false are all the items filtered again and compared with the rows shown.
void CountItemModel::show(const StockTakeItems& items, ItemFilter filter, const QString& deviceId)
{
    if (followedInPlace(items, filter, deviceId))
        return;
    QList<StockTakeItemRecord> rows;
    QList<qsizetype> positions;
    shownRows(items, filter, rows, positions);
    // A new device, a first list or a change of many rows is shown afresh; else the
    // rows that went or came are taken out or put in where they stand, and the rows of
    // changed items repainted.
    if (deviceId != deviceId_ || rows_.isEmpty() || std::abs(rows.size() - rows_.size()) > kMostMoved
        || !followed(items, filter, rows)) {
        reset(std::move(rows), std::move(positions), items, filter, deviceId);
        return;
    }
    // followed has already brought rows_ up to date and deviceId_ is equal, so these three are
    // what is left. The next call of followedInPlace depends on them.
    positions_ = std::move(positions);
    shown_ = items;
    filter_ = filter;
}

// Gathers the records that pass and, beside each, its index in the full list. For items pending,
// counted, pending under the pending filter, positions becomes 0, 2. The indices rise strictly,
// which the binary search in followedInPlace needs.
void CountItemModel::shownRows(
    const StockTakeItems& items, ItemFilter filter, QList<StockTakeItemRecord>& rows, QList<qsizetype>& positions)
{
    rows.reserve(items.size());
    positions.reserve(items.size());
    qsizetype at = 0;
    for (const StockTakeItemRecord& record : items.records()) {
        if (passes(filter, *record)) {
            rows.append(record);
            positions.append(at);
        }
        // Counts hidden items too, since a position refers to the full list and not to the rows.
        ++at;
    }
}

void CountItemModel::showAfresh(const StockTakeItems& items, ItemFilter filter, const QString& deviceId)
{
    QList<StockTakeItemRecord> rows;
    QList<qsizetype> positions;
    shownRows(items, filter, rows, positions);
    reset(std::move(rows), std::move(positions), items, filter, deviceId);
}

void CountItemModel::reset(QList<StockTakeItemRecord> rows, QList<qsizetype> positions, const StockTakeItems& items,
    ItemFilter filter, const QString& deviceId)
{
    beginResetModel();
    // The old rows and list are moved out whole and stay alive until the reset has ended; only
    // then do they go to the releaser.
    std::pair<QList<StockTakeItemRecord>, StockTakeItems> replaced{
        std::exchange(rows_, std::move(rows)), std::exchange(shown_, items)};
    positions_ = std::move(positions);
    filter_ = filter;
    deviceId_ = deviceId;
    endResetModel();
    releaser_->release(std::move(replaced));
}

bool CountItemModel::followedInPlace(const StockTakeItems& items, ItemFilter filter, const QString& deviceId)
{
    // Another device changes which rows carry the badge, and another filter which rows exist, even
    // where no item changed.
    if (deviceId != deviceId_ || filter != filter_)
        return false;
    // Without a value the lists cannot be matched position by position. An empty list of changes
    // is a success: no step is made and only shown_ is replaced.
    const std::optional<QList<qsizetype>> changed = items.changedSince(shown_);
    if (!changed)
        return false;
    if (changed->size() > kMostMoved) {
        // The true that follows tells show that the rows are up to date, so it does not compare
        // them again.
        showAfresh(items, filter, deviceId);
        return true;
    }
    // Checked for all the changes before any step is made, so that a false leaves the model as it
    // was. A position that now holds another variant is not a change in place.
    for (const qsizetype at : *changed) {
        if (items.records()[at]->variantId != shown_.records()[at]->variantId)
            return false;
    }
    // The steps, at the rows they take as the list goes (the changes come in order of
    // position, so the rows gone or come before each are known), with runs of rows that
    // go or come together made one step.
    enum class Step { change, remove, insert };
    struct Move {
        Step step;
        int row;
        int count;
        qsizetype firstChanged; // into *changed
    };
    std::vector<Move> moves;
    // Rows put in less rows taken out so far; it turns an index in the old positions_ into a row
    // at the time of the step. Example: positions_ is 0, 2, 5 and items 1, 2, 5 changed, so that 1
    // now passes, 2 no longer does and 5 still does. Item 1 goes in at row 1 (shift 1), item 2
    // goes out at 1 + 1 = row 2 (shift 0), and item 5 is repainted at row 2.
    int shift = 0;
    for (qsizetype c = 0; c < changed->size(); ++c) {
        const qsizetype at = (*changed)[c];
        // positions_ is still the old one here, as the steps are applied later. The search gives
        // the item's own row or, for a hidden item, the row it would go in front of.
        const auto place = std::lower_bound(positions_.begin(), positions_.end(), at);
        const int row = int(place - positions_.begin()) + shift;
        const bool wasShown = place != positions_.end() && *place == at;
        const bool showsNow = passes(filter, *items.records()[at]);
        if (wasShown && showsNow) {
            moves.push_back({Step::change, row, 1, c});
        } else if (wasShown) {
            // Neighbouring rows that go all fall on the same row number, as each removal draws the
            // next one up.
            if (!moves.empty() && moves.back().step == Step::remove && moves.back().row == row)
                ++moves.back().count;
            else
                moves.push_back({Step::remove, row, 1, c});
            --shift;
        } else if (showsNow) {
            // A run must be unbroken in *changed as well as in the rows, because the insert reads
            // its items from consecutive entries. If 3, 4 and 5 changed and 4 stays hidden, 3 and
            // 5 go in as two steps.
            if (!moves.empty() && moves.back().step == Step::insert && moves.back().row + moves.back().count == row
                && moves.back().firstChanged + moves.back().count == c)
                ++moves.back().count;
            else
                moves.push_back({Step::insert, row, 1, c});
            ++shift;
        }
    }
    // Applied in the order found, since each row number counts on the steps before it.
    for (const Move& move : moves) {
        switch (move.step) {
        case Step::change:
            // Replaced before the signal, because the view reads the record again when it
            // repaints. The item's position is unchanged.
            rows_[move.row] = items.records()[(*changed)[move.firstChanged]];
            emit dataChanged(index(move.row), index(move.row));
            break;
        case Step::remove:
            // Qt takes the last row as inclusive: 3 rows from row 4 are rows 4 to 6.
            beginRemoveRows({}, move.row, move.row + move.count - 1);
            rows_.remove(move.row, move.count);
            positions_.remove(move.row, move.count);
            endRemoveRows();
            break;
        case Step::insert: {
            beginInsertRows({}, move.row, move.row + move.count - 1);
            // Room is made with null entries, which must be filled before endInsertRows, as the
            // view may read the rows from then on and item() dereferences them.
            rows_.insert(move.row, move.count, nullptr);
            positions_.insert(move.row, move.count, 0);
            for (int i = 0; i < move.count; ++i) {
                const qsizetype at = (*changed)[move.firstChanged + i];
                rows_[move.row + i] = items.records()[at];
                positions_[move.row + i] = at;
            }
            endInsertRows();
            break;
        }
        }
    }
    // Becomes the list that the next call is compared with, so it must match rows_ and positions_.
    shown_ = items;
    return true;
}

// Walks the old and new rows side by side. From A, B, C, D to A, D, E, with B and C gone: A
// matches, B and C become one removal of 2 at row 1, D matches, and E is an insertion of 1 at row
// 2. positions_ is left alone, since show replaces it when this returns true.
bool CountItemModel::followed(const StockTakeItems& items, ItemFilter filter, const QList<StockTakeItemRecord>& rows)
{
    // Both lists keep the items' order, so a row shown that the new rows lack is one
    // whose item went or no longer passes, and a new row before the next shown one came.
    // The steps are worked out first, at the place each takes in the list as it goes
    // (the new rows before it are already in), and made only when they are few.
    const auto gone = [&](const StockTakeItemRecord& shown) {
        // Looked up by variant in the full list, since an item can still be there and yet be
        // hidden by the filter.
        const StockTakeItem* now = items.find(shown->variantId);
        return !now || !passes(filter, *now);
    };
    enum class Step { change, remove, insert };
    struct Move {
        Step step;
        qsizetype at;
        qsizetype count;
    };
    std::vector<Move> moves;
    // Counts removals and insertions but not changes, so many changed rows alone do not make this
    // give up.
    qsizetype runs = 0;
    qsizetype shown = 0;
    qsizetype next = 0;
    while (next < rows.size() || shown < rows_.size()) {
        if (runs > kMostMoved)
            return false;
        // An unchanged item is the same record, so most rows match without a compare.
        if (shown < rows_.size() && next < rows.size()
            && (rows_[shown] == rows[next] || rows_[shown]->variantId == rows[next]->variantId)) {
            // The same variant with another record is an item that changed but kept its place.
            if (rows_[shown] != rows[next])
                moves.push_back({Step::change, next, 1});
            ++shown;
            ++next;
        } else if (shown < rows_.size() && gone(rows_[shown])) {
            qsizetype end = shown + 1;
            while (end < rows_.size() && gone(rows_[end]))
                ++end;
            moves.push_back({Step::remove, next, end - shown});
            ++runs;
            shown = end;
        } else if (next < rows.size()) {
            // The run reaches up to the next shown row that is still wanted, so rows that came
            // together go in as one step.
            qsizetype end = next + 1;
            while (end < rows.size() && (shown >= rows_.size() || rows[end]->variantId != rows_[shown]->variantId))
                ++end;
            moves.push_back({Step::insert, next, end - next});
            ++runs;
            next = end;
        } else {
            // From A, B to B, A the walk ends here: B goes in before A, A matches, and the old B
            // is left over although it still passes.
            return false; // a shown row neither gone nor among the new rows: not in order
        }
    }
    for (const Move& move : moves) {
        switch (move.step) {
        case Step::change:
            // The earlier steps have made the rows before this one equal to the new ones, so the
            // same index fits both lists.
            rows_[move.at] = rows[move.at];
            emit dataChanged(index(int(move.at)), index(int(move.at)));
            break;
        case Step::remove:
            beginRemoveRows({}, int(move.at), int(move.at + move.count - 1));
            rows_.remove(move.at, move.count);
            endRemoveRows();
            break;
        case Step::insert:
            beginInsertRows({}, int(move.at), int(move.at + move.count - 1));
            rows_.insert(move.at, move.count, nullptr);
            std::copy(rows.begin() + move.at, rows.begin() + move.at + move.count, rows_.begin() + move.at);
            endInsertRows();
            break;
        }
    }
    return true;
}

// The list is flat: a row has no rows beneath it, so a valid parent gets 0.
int CountItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

// Gives the product title alone, which serves keyboard search and screen readers; the delegate
// takes the other fields from item().
QVariant CountItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const StockTakeItem& it = *rows_[index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return it.productTitle;
    return {};
}

// Measured from the right edge, with skip and putBack sharing the last place, as an item offers
// just one of them. For a row 400 wide from x 0, right() is 399 and last is 359: plus starts at
// 323, minus at 259, and the 32 pixels between them, 291 to 322, hold the count.
QRect CountItemDelegate::buttonRect(const QRect& row, const StockTakeItem& item, Button button)
{
    const int y = row.center().y() - kButton / 2;
    const int last = row.right() - 8 - kButton;
    const bool skipped = item.status == StockTakeItemStatus::skipped;
    switch (button) {
    case Button::skip:
        return item.status == StockTakeItemStatus::pending ? QRect(last, y, kButton, kButton) : QRect();
    case Button::putBack:
        return item.status != StockTakeItemStatus::pending ? QRect(last, y, kButton, kButton) : QRect();
    case Button::plus:
        return skipped ? QRect() : QRect(last - kButton - 4, y, kButton, kButton);
    case Button::minus:
        return skipped ? QRect() : QRect(last - 2 * kButton - kCountWidth - 4, y, kButton, kButton);
    }
    return {};
}

bool CountItemDelegate::enabled(const StockTakeItem& item, Button button)
{
    // A missing count is read as 0, and minus stops there, so a click cannot ask for less than
    // none.
    return button != Button::minus || item.countedQty.value_or(0) >= 1;
}

QString CountItemDelegate::toolTip(const StockTakeItem& item, Button button)
{
    switch (button) {
    case Button::skip:
        return QStringLiteral("Skip");
    case Button::putBack:
        return item.status == StockTakeItemStatus::skipped ? QStringLiteral("Un-skip \u2014 put back to be counted")
                                                           : QStringLiteral("Clear the count \u2014 put back to be counted");
    default:
        return {};
    }
}

QSize CountItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // One height for each row is what lets CountItemView skip a new layout. The text offsets in
    // paint are made for it: the card is 62 high and the third line ends at 42 + 18 = 60.
    return {option.rect.width(), kRowHeight};
}

void CountItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the view has to be set directly on a CountItemModel. With a proxy
    // model between them, both the type and the row number would be wrong. editorEvent and
    // helpEvent rely on the same.
    const auto* model = static_cast<const CountItemModel*>(index.model());
    const StockTakeItem& item = model->item(index.row());
    const QPalette& palette = option.palette;
    const QRect card = option.rect.adjusted(8, 3, -8, -3);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintCard(painter, card, palette.color(QPalette::Mid), palette.color(QPalette::Base));

    const QColor muted = palette.color(QPalette::PlaceholderText);
    const QColor primary = palette.color(QPalette::Highlight);
    QString icon = QStringLiteral("radio_button_unchecked");
    QColor iconColour = palette.color(QPalette::Mid);
    if (item.status == StockTakeItemStatus::counted) {
        icon = QStringLiteral("check_circle");
        iconColour = primary;
    } else if (item.status == StockTakeItemStatus::skipped) {
        icon = QStringLiteral("skip_next");
        iconColour = muted;
    }
    paintIcon(painter, icon, iconColour, QRect(card.left() + 10, card.center().y() - 10, 20, 20));

    // The leftmost button bounds the text. A skipped item has no minus, and the left() of an empty
    // rectangle is 0, which would leave the text no width. In a row 400 wide the text gets 251 -
    // 48 = 203, or 351 - 48 = 303 when skipped.
    const Button first = item.status == StockTakeItemStatus::skipped ? Button::putBack : Button::minus;
    const int textRight = buttonRect(option.rect, item, first).left() - 8;
    const int left = card.left() + 40;
    const int width = std::max(0, textRight - left);
    const QFont base = option.font;
    painter->setPen(palette.color(QPalette::Text));
    painter->setFont(sized(base, 13, QFont::DemiBold));
    QFontMetrics titleMetrics(painter->font());
    painter->drawText(QRect(left, card.top() + 4, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(item.productTitle, Qt::ElideRight, width));
    painter->setFont(sized(base, 9, QFont::Normal));
    QFontMetrics small(painter->font());
    QString variant = item.variantTitle;
    painter->drawText(QRect(left, card.top() + 24, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
        small.elidedText(variant, Qt::ElideRight, width));
    if (item.sku) {
        // The SKU shares the line with the variant title and gets what that leaves: of 203, a
        // title 80 wide leaves 123.
        const int used = std::min(width, small.horizontalAdvance(variant));
        painter->setPen(muted);
        painter->drawText(QRect(left + used, card.top() + 24, std::max(0, width - used), 18), Qt::AlignLeft | Qt::AlignVCenter,
            small.elidedText(QStringLiteral(" \u00B7 ") + *item.sku, Qt::ElideRight, std::max(0, width - used)));
    }
    painter->setPen(muted);
    const QString expected = QStringLiteral("Exp: ") + QString::number(item.expectedQty);
    painter->drawText(QRect(left, card.top() + 42, width, 18), Qt::AlignLeft | Qt::AlignVCenter, expected);
    // An item with no device recorded gets no badge, nor does one counted by this device.
    if (item.countedByDevice && *item.countedByDevice != model->deviceId()) {
        painter->setFont(sized(base, 8, QFont::Normal));
        const QString badge = QStringLiteral("Other device");
        // small still measures the 9 point font that expected was drawn in, although the painter's
        // font is now 8 points.
        const QRect badgeRect(left + small.horizontalAdvance(expected) + 8, card.top() + 43,
            QFontMetrics(painter->font()).horizontalAdvance(badge) + 10, 16);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.color(QPalette::AlternateBase));
        painter->drawRoundedRect(badgeRect, 4, 4);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(badgeRect, Qt::AlignCenter, badge);
    }

    const QColor ink = palette.color(QPalette::ButtonText);
    const QColor disabled = palette.color(QPalette::Disabled, QPalette::ButtonText);
    const std::pair<Button, QString> buttons[] = {{Button::minus, QStringLiteral("remove_circle_outline")},
        {Button::plus, QStringLiteral("add_circle_outline")}, {Button::skip, QStringLiteral("skip_next")},
        {Button::putBack, QStringLiteral("undo")}};
    for (const auto& [button, name] : buttons) {
        // An empty rectangle marks a button the item lacks. The inset of 5 makes the icon 22
        // across, while clicks are tested against the full 32.
        const QRect rect = buttonRect(option.rect, item, button);
        if (!rect.isEmpty())
            paintIcon(painter, name, enabled(item, button) ? ink : disabled, rect.adjusted(5, 5, -5, -5));
    }
    if (item.status != StockTakeItemStatus::skipped) {
        const QRect minus = buttonRect(option.rect, item, Button::minus);
        painter->setFont(sized(base, 15, QFont::Bold));
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(QRect(minus.right() + 2, minus.top(), kCountWidth, kButton), Qt::AlignCenter,
            QString::number(item.countedQty.value_or(0)));
    }
    painter->restore();
}

void CountItemDelegate::paintIcon(QPainter* painter, const QString& name, const QColor& colour, const QRect& rect) const
{
    const qreal ratio = painter->device()->devicePixelRatioF();
    // Whatever alters the pixels has to be in the key, or an icon of the wrong look would be
    // drawn; the ratio is there because a window can move to a screen of another density. Only the
    // width is used, so rect must be square.
    const QString key = name + u' ' + QString::number(colour.rgba()) + u' ' + QString::number(rect.width()) + u' '
        + QString::number(ratio);
    auto found = icons_.constFind(key);
    if (found == icons_.cend())
        found = icons_.insert(key, ui::materialPixmap(name, rect.width(), colour, ratio));
    painter->drawPixmap(rect, *found);
}

void CountItemDelegate::paintCard(QPainter* painter, const QRect& card, const QColor& edge, const QColor& fill) const
{
    // Drawn a pixel in from the pixmap's edges, as the outline's antialiasing reaches
    // half a pixel beyond the card.
    const qreal ratio = painter->device()->devicePixelRatioF();
    // The spaces keep sizes apart: without them 12 by 3 and 1 by 23 would both begin with 123.
    const QString key = QString::number(card.width()) + u' ' + QString::number(card.height()) + u' '
        + QString::number(edge.rgba()) + u' ' + QString::number(fill.rgba()) + u' ' + QString::number(ratio);
    auto found = cards_.constFind(key);
    if (found == cards_.cend()) {
        // Sized in device pixels: a card of 384 by 62 at ratio 2 takes 386 by 64 doubled, or 772
        // by 128. Once the ratio is set, drawing goes by logical pixels again.
        QPixmap pixmap(QSize(card.width() + 2, card.height() + 2) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap holds undefined pixels, which would show around the rounded corners.
        pixmap.fill(Qt::transparent);
        QPainter shape(&pixmap);
        shape.setRenderHint(QPainter::Antialiasing);
        shape.setPen(edge);
        shape.setBrush(fill);
        shape.drawRoundedRect(QRect(1, 1, card.width(), card.height()), 8, 8);
        // Ended before the pixmap goes into the cache, since copying one that is still being
        // painted on duplicates its pixels.
        shape.end();
        found = cards_.insert(key, pixmap);
    }
    // Set back by the margin of one pixel, so that the outline lands on the card's own edge.
    painter->drawPixmap(card.topLeft() - QPoint(1, 1), *found);
}

void CountItemView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Names the base of QListView to pass over QListView's own handling. This holds only while
    // sizeHint gives all rows one height.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

bool CountItemDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const StockTakeItem& item = static_cast<const CountItemModel*>(model)->item(index.row());
    for (Button button : {Button::minus, Button::plus, Button::skip, Button::putBack}) {
        // A click on a disabled minus matches nothing else, so it ends in false like a click
        // beside the buttons.
        if (buttonRect(option.rect, item, button).contains(mouse->position().toPoint()) && enabled(item, button)) {
            // Sends a copy, because a slot may lead to show, which can replace the record that
            // item refers to while the slot is still reading it.
            emit pressed(StockTakeItem(item), button);
            return true;
        }
    }
    return false;
}

bool CountItemDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const StockTakeItem& item = static_cast<const CountItemModel*>(index.model())->item(index.row());
    for (Button button : {Button::skip, Button::putBack}) {
        // pos() and option.rect are both in the viewport's coordinates, while showText wants
        // global ones.
        if (buttonRect(option.rect, item, button).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), toolTip(item, button), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace ravelin::stock_take
