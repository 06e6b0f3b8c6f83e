/*
 * Draws each row of a ReorderListModel by its entry kind and turns left-button releases over the
 * control areas into signals. The rectangles of the stepper, the Min Stock buttons, the group
 * button and the offers strip come from free functions that painting and hit testing both call, so
 * what is seen and what reacts stay in the same place. sizeHint() reserves the height that the
 * fixed offsets in the paint methods count on. The delegate itself does not alter the model: it
 * reads quantities, minimums and open strips from it on each call, and its signals carry the row
 * with the wanted new value, where there is one.
 */
#include "screens/purchasing/reorder_line_delegate.h"

#include "screens/purchasing/reorder_list_model.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace ravelin::purchasing {

namespace {

const QColor kReorderRed(0xF4, 0x43, 0x36);
const QColor kReorderOrange(0xFF, 0x98, 0x00);
const QColor kReorderGrey(0x9E, 0x9E, 0x9E);
const QColor kReorderGreen(0x4C, 0xAF, 0x50);
const QColor kTitleLightRed(0xE5, 0x73, 0x73);
const QColor kTitleLightGreen(0x81, 0xC7, 0x84);

// Heights are in pixels and the paint methods place their text at fixed offsets within them, so
// the two have to change together. In the 72-pixel tile, for example, the last text line starts at
// 54 and is 16 high, ending at 70, and the stepper's label ends there too.
constexpr int kGroupHeaderHeight = 48;
constexpr int kGroupItemHeight = 78;
constexpr int kSectionHeight = 34;
constexpr int kMappedHeight = 116;
constexpr int kStripHeight = 22;
constexpr int kOfferRowHeight = 18;
constexpr int kOtherHeight = 72;
constexpr int kStepperWidth = 112;

QColor toneColour(MinStockTone tone)
{
    switch (tone) {
    case MinStockTone::red:
        return kReorderRed;
    case MinStockTone::orange:
        return kReorderOrange;
    case MinStockTone::grey:
        return kReorderGrey;
    case MinStockTone::green:
        return kReorderGreen;
    }
    return kReorderGrey;
}

// The multiplication is done in pounds and the product alone is converted to pence, so any
// rounding falls once on the line and not on each unit: 3 at 0.333 are converted as 0.999.
QString lineValueText(double unitPrice, qint64 quantity)
{
    return QStringLiteral("Line: ") + money::pounds(pence::fromPounds(unitPrice * double(quantity)));
}

QString caseLabel(bool byBottle, std::optional<qint64> pack)
{
    if (byBottle)
        return QStringLiteral("btls");
    return pack ? QStringLiteral("cases (×") + QString::number(*pack) + u')' : QStringLiteral("cases");
}

// Works on a copy, so the option's font stays as it was. The scale multiplies the point size, so
// the base font must have one; 10 pt at 0.85 becomes 8.5 pt.
QFont weighted(const QFont& base, QFont::Weight weight, qreal scale = 1.0)
{
    QFont font = base;
    font.setWeight(weight);
    if (scale != 1.0)
        font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

// The text is measured with the font the painter holds at that moment, so the font must be set
// before the call or the cut falls in the wrong place.
void drawElided(QPainter* p, const QRect& rect, const QString& text, int flags = Qt::AlignLeft | Qt::AlignVCenter)
{
    p->drawText(rect, flags, p->fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
}

// restore() undoes the brush, pen and antialiasing changes, so callers carry on with their own. A
// disabled button keeps the accent as a fainter fill and takes grey text.
void drawButton(QPainter* p, const QRect& rect, const QString& text, bool enabled, const QColor& accent)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    QColor fill = accent;
    fill.setAlpha(enabled ? 40 : 16);
    p->setBrush(fill);
    p->drawRoundedRect(rect, 6, 6);
    p->setPen(enabled ? accent : kReorderGrey);
    p->drawText(rect, Qt::AlignCenter, text);
    p->restore();
}

// Must agree with what paintMapped() draws. With three offers a closed strip gives 116 + 22 = 138
// and an open one 138 + 3 × 18 = 192; without offers the height stays 116.
int mappedHeight(const ReorderListModel& model, const ReorderLine& line)
{
    int height = kMappedHeight;
    if (!line.offers.isEmpty()) {
        height += kStripHeight;
        if (model.offersOpen(line))
            height += kOfferRowHeight * int(line.offers.size());
    }
    return height;
}

} // namespace

// QRect::right() is left + width - 1, so an entry 400 wide at 0 has its stepper at 399 - 112 - 8 =
// 279: minus from 279, the value 56 wide from 307, plus from 363. The three sit side by side
// without overlap, so a point hits at most one button.
ReorderStepperRects reorderStepperRects(const QRect& entry)
{
    const int left = entry.right() - kStepperWidth - 8;
    const int top = entry.top() + 10;
    return {QRect(left, top, 28, 28), QRect(left + 28, top, kStepperWidth - 56, 28),
        QRect(left + kStepperWidth - 28, top, 28, 28), QRect(left, top + 30, kStepperWidth, 30)};
}

QRect reorderGroupButtonRect(const QRect& entry)
{
    return QRect(entry.right() - 128, entry.top() + 8, 120, entry.height() - 16);
}

// The gap between minus, which ends at offset 107, and plus, which starts at 148, holds the number
// that paintMapped() draws; moving one of them means moving the others.
QRect minStockMinusRect(const QRect& entry) { return QRect(entry.left() + 84, entry.top() + 46, 24, 22); }

QRect minStockPlusRect(const QRect& entry) { return QRect(entry.left() + 148, entry.top() + 46, 24, 22); }

// Starts at offset 112 and is 22 high, so the first offer row goes at 134 and an open card keeps 4
// pixels below its last row. The stepper's width is left free at the right.
QRect offersStripRect(const QRect& entry)
{
    return QRect(entry.left() + 14, entry.top() + kMappedHeight - 4, entry.width() - 28 - kStepperWidth, kStripHeight);
}

QSize ReorderLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast yields null for any other model, a proxy included; then the size is the base
    // class's and paint() draws nothing.
    const auto* model = qobject_cast<const ReorderListModel*>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    switch (model->entryAt(index.row()).kind) {
    case ReorderEntryKind::groupHeader:
        return {width, kGroupHeaderHeight};
    case ReorderEntryKind::groupItem:
        return {width, kGroupItemHeight};
    case ReorderEntryKind::productsHeader:
    case ReorderEntryKind::othersHeader:
        return {width, kSectionHeight};
    case ReorderEntryKind::mapped:
        return {width, mappedHeight(*model, *model->lineAt(index.row()))};
    case ReorderEntryKind::unmapped:
        return {width, kOtherHeight};
    }
    return {width, kSectionHeight};
}

void ReorderLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ReorderListModel*>(index.model());
    if (!model)
        return;
    // The helpers change font, pen, brush and render hints freely; this one pair of save() and
    // restore() keeps those changes from reaching the next row.
    painter->save();
    switch (model->entryAt(index.row()).kind) {
    case ReorderEntryKind::groupHeader:
        paintGroupHeader(painter, option, *model, index.row());
        break;
    case ReorderEntryKind::groupItem:
        paintGroupItem(painter, option, *model, index.row());
        break;
    case ReorderEntryKind::productsHeader:
    case ReorderEntryKind::othersHeader:
        paintSection(painter, option, *model, index.row());
        break;
    case ReorderEntryKind::mapped:
        paintMapped(painter, option, *model, index.row());
        break;
    case ReorderEntryKind::unmapped:
        paintOther(painter, option, *model, index.row());
        break;
    }
    painter->restore();
}

// Draws minus and plus in the font the painter already holds, then sets its own for the value and
// the label, and leaves option.font behind. Minus is grey below 1, in step with editorEvent(),
// which sends no signal for it there.
void ReorderLineDelegate::paintStepper(
    QPainter* p, const QStyleOptionViewItem& option, qint64 value, const QString& label) const
{
    const ReorderStepperRects rects = reorderStepperRects(option.rect);
    const QColor primary = option.palette.color(QPalette::Highlight);
    p->setPen(value < 1 ? kReorderGrey.lighter(130) : option.palette.color(QPalette::Text));
    p->drawText(rects.minus, Qt::AlignCenter, QStringLiteral("−"));
    p->setPen(option.palette.color(QPalette::Text));
    p->drawText(rects.plus, Qt::AlignCenter, QStringLiteral("+"));
    p->setFont(weighted(option.font, QFont::Bold));
    p->setPen(value < 1 ? kReorderGrey : primary);
    p->drawText(rects.value, Qt::AlignCenter, QString::number(value));
    p->setFont(weighted(option.font, QFont::Normal, 0.8));
    p->setPen(kReorderGrey);
    p->drawText(rects.label, Qt::AlignHCenter | Qt::AlignTop, label);
    p->setFont(option.font);
}

void ReorderLineDelegate::paintGroupHeader(
    QPainter* p, const QStyleOptionViewItem& option, const ReorderListModel& model, int row) const
{
    const ReorderGroup& group = *model.groupAt(row);
    const QRect rect = option.rect.adjusted(12, 0, -12, 0);
    p->setFont(weighted(option.font, QFont::Bold, 1.1));
    p->setPen(option.palette.color(QPalette::Text));
    drawElided(p, rect.adjusted(0, 0, -140, 0), group.supplierName);
    p->setFont(option.font);
    const ReorderGroupState state = model.groupState(row);
    const bool any = !groupOrderLines(group, model.quantities()).isEmpty();
    if (state.orderId)
        drawButton(p, reorderGroupButtonRect(option.rect), QStringLiteral("View"), true, option.palette.color(QPalette::Highlight));
    else if (any)
        drawButton(p, reorderGroupButtonRect(option.rect), state.saving ? QStringLiteral("Saving…") : QStringLiteral("Create Order"),
            !state.saving, option.palette.color(QPalette::Highlight));
    p->setPen(option.palette.color(QPalette::Mid));
    p->drawLine(rect.bottomLeft(), rect.bottomRight());
}

void ReorderLineDelegate::paintGroupItem(
    QPainter* p, const QStyleOptionViewItem& option, const ReorderListModel& model, int row) const
{
    const ReorderGroupItem& item = *model.groupItemAt(row);
    const QRect& r = option.rect;
    const QColor tone = item.stock < 1 ? kReorderRed : kReorderOrange;
    p->fillRect(QRect(r.left() + 12, r.top() + 6, 4, r.height() - 12), tone);
    const int textLeft = r.left() + 24;
    const int textWidth = r.width() - 36 - kStepperWidth - 12;
    int y = r.top() + 4;
    p->setFont(weighted(option.font, QFont::DemiBold));
    p->setPen(option.palette.color(QPalette::Text));
    drawElided(p, QRect(textLeft, y, textWidth, 18), item.product->title);
    y += 18;
    p->setFont(option.font);
    if (item.variant && item.variant->title != ProductVariant::kDefaultTitle) {
        p->setPen(kReorderGrey);
        drawElided(p, QRect(textLeft, y, textWidth, 16), item.variant->title);
    }
    // The variant's line is counted even when its title is hidden, so status and price stay at the
    // same height in each item.
    y += 16;
    p->setPen(tone);
    drawElided(p, QRect(textLeft, y, textWidth, 16), groupItemStatusLine(item));
    y += 16;
    const qint64 quantity = model.quantityAt(row);
    if (item.row) {
        p->setPen(kReorderGrey);
        const QString prices = reorderPriceLine(*item.row, false) + QStringLiteral("  ·  ")
            + lineValueText(item.row->price, quantity);
        drawElided(p, QRect(textLeft, y, textWidth, 16), prices);
    }
    paintStepper(p, option, quantity, QStringLiteral("cases\n(×") + QString::number(item.packSize) + u')');
}

void ReorderLineDelegate::paintSection(
    QPainter* p, const QStyleOptionViewItem& option, const ReorderListModel& model, int row) const
{
    const bool products = model.entryAt(row).kind == ReorderEntryKind::productsHeader;
    const int shown = products ? model.shownMapped() : model.shownOthers();
    const int all = int(products ? model.lines().mapped.size() : model.lines().unmapped.size());
    // The badge holds the shown count, so the subtitle adds the total just when the search or
    // filter hides some: 5 of 20 products reads "5" and then "of 20". The other products carry the
    // Shopify note either way.
    QString subtitle;
    if (products && shown < all)
        subtitle = QStringLiteral("of ") + QString::number(all);
    else if (!products)
        subtitle = shown < all ? QStringLiteral("of ") + QString::number(all) + QStringLiteral(" · Not linked to Shopify")
                               : QStringLiteral("Not linked to Shopify");
    const QRect& r = option.rect;
    QFont title = weighted(option.font, QFont::Bold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    p->setFont(title);
    p->setPen(option.palette.color(QPalette::Highlight));
    const QString heading = (products ? QStringLiteral("Products") : QStringLiteral("Other Products")).toUpper();
    const int headingWidth = p->fontMetrics().horizontalAdvance(heading);
    p->drawText(QRect(r.left() + 12, r.top(), headingWidth + 4, r.height()), Qt::AlignVCenter, heading);
    p->setFont(option.font);
    const QRect badge(r.left() + 20 + headingWidth, r.top() + 8, 32, r.height() - 16);
    QColor tint = option.palette.color(QPalette::Highlight);
    tint.setAlpha(36);
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(tint);
    p->setPen(Qt::NoPen);
    p->drawRoundedRect(badge, 8, 8);
    p->setPen(option.palette.color(QPalette::Highlight));
    p->drawText(badge, Qt::AlignCenter, QString::number(shown));
    if (!subtitle.isEmpty()) {
        p->setPen(kReorderGrey);
        drawElided(p, QRect(badge.right() + 8, r.top(), r.right() - badge.right() - 20, r.height()), subtitle);
    }
}

void ReorderLineDelegate::paintMapped(
    QPainter* p, const QStyleOptionViewItem& option, const ReorderListModel& model, int row) const
{
    const ReorderLine& line = *model.lineAt(row);
    const bool byBottle = model.lines().orderByBottle;
    const QRect& r = option.rect;
    // This is the edited minimum where there is one, so the bar, the chip and the number follow an
    // edit at once.
    const qint64 minimum = model.shownMinimum(line);
    const QColor tone = toneColour(minStockTone(line.stock, minimum));
    p->fillRect(QRect(r.left() + 4, r.top() + 6, 4, r.height() - 12), tone);
    const int textLeft = r.left() + 14;
    const int textWidth = r.width() - 28 - kStepperWidth;
    // One flag per offer, in the same order, is expected here, as the offer rows below look up
    // beating[i] by the offer's index.
    const QList<bool> beating = offersBeating(line.row.bottleCost(), line.offers);
    const bool cheaper = beating.contains(true);

    // The chip: stock / minimum.
    p->setFont(weighted(option.font, QFont::Normal, 0.85));
    // The chip is laid out before the title because its width depends on the digits and shortens
    // the title. In a 400-pixel card the text area is 260 wide; a text of 30 gives a chip of 44,
    // leaving 260 - 44 - 8 = 208 for the title.
    const QString chip = QString::number(line.stock) + QStringLiteral(" / ") + QString::number(minimum);
    const int chipWidth = p->fontMetrics().horizontalAdvance(chip) + 14;
    const QRect chipRect(textLeft + textWidth - chipWidth, r.top() + 6, chipWidth, 18);
    QColor tint = tone;
    tint.setAlpha(40);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawRoundedRect(chipRect, 9, 9);
    p->setPen(tone);
    p->drawText(chipRect, Qt::AlignCenter, chip);

    p->setFont(weighted(option.font, QFont::DemiBold));
    // The tint compares this supplier with the others: red if some offer beats its bottle cost,
    // green if there are offers but none does, and the plain text colour when there is nothing to
    // compare with.
    p->setPen(line.offers.isEmpty() ? option.palette.color(QPalette::Text) : cheaper ? kTitleLightRed : kTitleLightGreen);
    drawElided(p, QRect(textLeft, r.top() + 4, textWidth - chipWidth - 8, 20), line.product->title);
    p->setFont(option.font);
    if (line.variant->title != ProductVariant::kDefaultTitle) {
        p->setPen(kReorderGrey);
        drawElided(p, QRect(textLeft, r.top() + 24, textWidth, 18), line.variant->title);
    }

    // Min Stock.
    p->setFont(weighted(option.font, QFont::Normal, 0.85));
    p->setPen(kReorderGrey);
    p->drawText(QRect(textLeft, r.top() + 46, 70, 22), Qt::AlignVCenter, QStringLiteral("Min Stock"));
    p->setFont(option.font);
    p->setPen(minimum < 1 ? kReorderGrey.lighter(130) : option.palette.color(QPalette::Text));
    p->drawText(minStockMinusRect(r), Qt::AlignCenter, QStringLiteral("−"));
    p->setPen(option.palette.color(QPalette::Text));
    p->drawText(QRect(minStockMinusRect(r).right(), r.top() + 46, 40, 22), Qt::AlignCenter, QString::number(minimum));
    p->drawText(minStockPlusRect(r), Qt::AlignCenter, QStringLiteral("+"));
    if (model.minSaving(line.product->id)) {
        p->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        p->setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, so this is a ring of 270 degrees
        // starting at the top, with a quarter left open, shown while the product's minimum is
        // marked as saving.
        p->drawArc(QRect(minStockPlusRect(r).right() + 8, r.top() + 50, 14, 14), 90 * 16, 270 * 16);
    }

    p->setPen(kReorderGrey);
    drawElided(p, QRect(textLeft, r.top() + 72, textWidth, 18), reorderPriceLine(line.row, true));
    const qint64 quantity = model.quantityAt(row);
    if (quantity >= 1) {
        p->setPen(option.palette.color(QPalette::Highlight));
        drawElided(p, QRect(textLeft, r.top() + 90, textWidth, 18),
            lineValueText(reorderUnitPrice(line.row, byBottle), quantity));
    }

    if (!line.offers.isEmpty()) {
        const bool open = model.offersOpen(line);
        QStringList names;
        for (const AltSupplierInfo& offer : line.offers)
            names.append(offer.supplierName);
        const QRect strip = offersStripRect(r);
        p->setPen(kReorderGrey);
        drawElided(p, strip, (open ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + QStringLiteral("Also from: ")
                + names.join(QStringLiteral(", ")));
        if (open) {
            // bottom() is the strip's last pixel row, hence the + 1. Each offer then moves y by
            // the same kOfferRowHeight that mappedHeight() adds for it.
            int y = strip.bottom() + 1;
            for (qsizetype i = 0; i < line.offers.size(); ++i) {
                const AltSupplierInfo& offer = line.offers[i];
                p->setFont(beating[i] ? weighted(option.font, QFont::Bold) : option.font);
                p->setPen(beating[i] ? kReorderGreen : kReorderGrey);
                const QString text = offer.supplierName + QStringLiteral("   ")
                    + money::pounds(pence::fromPounds(offer.bottlePrice)) + QStringLiteral("/btl   ")
                    + money::pounds(pence::fromPounds(offer.casePrice)) + QStringLiteral("/cs")
                    + (offer.packSize ? QString::number(*offer.packSize) : QString());
                drawElided(p, QRect(strip.left() + 16, y, strip.width() - 16, kOfferRowHeight), text);
                y += kOfferRowHeight;
            }
            // Needed because the last offer may have left a bold font, and paintStepper() draws
            // its signs in whatever font is set.
            p->setFont(option.font);
        }
    }
    paintStepper(p, option, quantity, caseLabel(byBottle, qint64(line.packSize)));
}

void ReorderLineDelegate::paintOther(
    QPainter* p, const QStyleOptionViewItem& option, const ReorderListModel& model, int row) const
{
    const SupplierProduct& other = *model.otherAt(row);
    const bool byBottle = model.lines().orderByBottle;
    const QRect& r = option.rect;
    p->fillRect(QRect(r.left() + 4, r.top() + 6, 4, r.height() - 12), kReorderGrey);
    const int textLeft = r.left() + 14;
    const int textWidth = r.width() - 28 - kStepperWidth;
    p->setFont(weighted(option.font, QFont::DemiBold));
    p->setPen(option.palette.color(QPalette::Text));
    drawElided(p, QRect(textLeft, r.top() + 4, textWidth, 20), other.supplierName);
    p->setFont(option.font);
    p->setPen(kReorderGrey);
    if (other.supplierCode && !other.supplierCode->isEmpty())
        drawElided(p, QRect(textLeft, r.top() + 22, textWidth, 16), *other.supplierCode);
    drawElided(p, QRect(textLeft, r.top() + 38, textWidth, 16), reorderPriceLine(other, false));
    const qint64 quantity = model.quantityAt(row);
    if (quantity >= 1) {
        p->setPen(option.palette.color(QPalette::Highlight));
        drawElided(p, QRect(textLeft, r.top() + 54, textWidth, 16),
            lineValueText(reorderUnitPrice(other, byBottle), quantity));
    }
    paintStepper(p, option, quantity, caseLabel(byBottle, other.packSize));
}

bool ReorderLineDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Controls act when the button is let go, so presses, moves and other events keep the base
    // class's handling.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* list = qobject_cast<const ReorderListModel*>(model);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!list || mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    const int row = index.row();
    const ReorderEntryKind kind = list->entryAt(row).kind;
    if (kind == ReorderEntryKind::groupHeader) {
        if (!reorderGroupButtonRect(option.rect).contains(at))
            return false;
        emit groupButtonPressed(row);
        return true;
    }
    // Section headers have no controls; without this return a click where a stepper would lie
    // would count as one.
    if (kind == ReorderEntryKind::productsHeader || kind == ReorderEntryKind::othersHeader)
        return false;
    const ReorderStepperRects stepper = reorderStepperRects(option.rect);
    const qint64 quantity = list->quantityAt(row);
    // The signal carries the new quantity, not a step: a press at 3 sends 2. At 0 nothing is sent,
    // so minus does not lead below zero, yet the release still counts as handled.
    if (stepper.minus.contains(at)) {
        if (quantity >= 1)
            emit quantityStepped(row, quantity - 1);
        return true;
    }
    if (stepper.plus.contains(at)) {
        emit quantityStepped(row, quantity + 1);
        return true;
    }
    // lineAt() is null for group items and other products, which have no Min Stock editor or
    // offers strip, so their remaining releases end at the final return.
    if (const ReorderLine* line = list->lineAt(row)) {
        const qint64 minimum = list->shownMinimum(*line);
        if (minStockMinusRect(option.rect).contains(at)) {
            if (minimum >= 1)
                emit minStockStepped(row, minimum - 1);
            return true;
        }
        if (minStockPlusRect(option.rect).contains(at)) {
            emit minStockStepped(row, minimum + 1);
            return true;
        }
        // Just the strip itself toggles; the offer rows beneath it lie outside its rectangle.
        // Without offers no strip is drawn, so the release is not taken.
        if (!line->offers.isEmpty() && offersStripRect(option.rect).contains(at)) {
            emit offersToggled(row);
            return true;
        }
    }
    return false;
}

} // namespace ravelin::purchasing
