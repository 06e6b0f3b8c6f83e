/*
 * Feeds and paints the product list of the inventory analytics. The model keeps an index of the
 * products and a list of positions in it; a change of analytics, sort or search goes through
 * showRows, which asks the index for new positions and resets the views. The delegate reads the
 * product straight from the model and paints from the right edge inwards: chevron, badge, then the
 * texts in the width that is left. It must therefore be given indexes of the same model it was
 * built with.
 */
#include "screens/finance/stock/inventory_product_list.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

namespace ravelin::finance_stock {

namespace {

StatusTone velocityTone(VelocityCategory velocity)
{
    switch (velocity) {
    case VelocityCategory::fast:
        return StatusTone::good;
    case VelocityCategory::normal:
        return StatusTone::info;
    case VelocityCategory::slow:
        return StatusTone::warning;
    // Dead stock leaves the switch for the neutral tone below, which also covers a value outside
    // the enum.
    case VelocityCategory::dead:
        break;
    }
    return StatusTone::neutral;
}

// The text on at most `lines` lines of the width, the last cut with an ellipsis.
QStringList inventoryTitleLines(const QString& text, const QFont& font, int width, int lines)
{
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int lastStart = 0;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Remembered so that a cut last line can be taken again from its start with the rest of
        // the title.
        lastStart = line.textStart();
        out.append(text.mid(line.textStart(), line.textLength()));
    }
    // Asking for one more line shows whether any text is left over. It has to come before
    // endLayout, as lines can only be created while the layout is open. With two lines allowed and
    // a title that wraps to three, this is true and the second line is rebuilt with an ellipsis.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    // The last line shown takes the rest of the title, cut with an ellipsis.
    if (more && !out.isEmpty())
        out.last() = QFontMetrics(font).elidedText(text.mid(lastStart), Qt::ElideRight, width);
    return out;
}

} // namespace

QColor velocityBadgeColour(VelocityCategory velocity) { return statusBase(StatusTheme{}, velocityTone(velocity)); }

InventoryProductModel::InventoryProductModel(QObject* parent) : QAbstractListModel(parent) {}

void InventoryProductModel::setAnalytics(const InventoryAnalyticsState& analytics)
{
    // The positions in rows_ belong to the old index until showRows runs, so productAt must not be
    // called in between. The two flags are set first as well, because views read them again after
    // the reset.
    index_ = InventoryRowIndex(analytics.products);
    anyCost_ = analytics.hasCostData();
    velocityLoaded_ = analytics.velocityLoaded;
    showRows();
}

void InventoryProductModel::setSort(InventorySort sort)
{
    // An unchanged sort returns early, since a model reset makes views drop their selection and
    // current row.
    if (sort == sort_)
        return;
    sort_ = sort;
    showRows();
}

void InventoryProductModel::setSearch(const QString& search)
{
    if (search == search_)
        return;
    search_ = search;
    showRows();
}

void InventoryProductModel::showRows()
{
    beginResetModel();
    // rows_ may change only between the begin and end calls, so that views never pair old row
    // numbers with the new list.
    rows_ = index_.rows(sort_, search_);
    endResetModel();
}

int InventoryProductModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant InventoryProductModel::data(const QModelIndex& index, int role) const
{
    // productAt looks up both lists without a check of its own, so a row past the end has to be
    // stopped here.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const ProductAnalytics& product = productAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return product.title();
    case VendorRole:
        return product.vendor() ? QVariant(*product.vendor()) : QVariant();
    case FiguresRole:
        return inventoryRowFigures(product, anyCost_);
    case BadgeRole:
        return velocityLoaded_ ? QVariant(velocityBadgeText(product.velocity)) : QVariant();
    default:
        return {};
    }
}

// The delegate keeps a plain pointer and doesn't own the model, which must outlive it.
InventoryProductDelegate::InventoryProductDelegate(const InventoryProductModel* model, QObject* parent)
    : QStyledItemDelegate(parent),
      model_(model),
      chevron_(ui::materialPixmap(QStringLiteral("chevron_right"), 20, QApplication::palette().color(QPalette::Mid)))
{
}

QSize InventoryProductDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height is the same whatever the texts are, so a product without a vendor or with a short
    // title takes as much room as others.
    return {option.rect.width(), kRowHeight};
}

void InventoryProductDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // Only the item panel is drawn from this option, for the background and the selected or
    // hovered look; the texts are painted by hand below.
    base.text.clear();
    QApplication::style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &base, painter, option.widget);
    const ProductAnalytics& product = model_->productAt(index.row());
    painter->save();
    const QRect area = option.rect.adjusted(12, 6, -12, -6);
    // Moves left as the chevron and the badge take their room; what remains up to area.left() is
    // the width of the texts.
    int right = area.right();

    // The chevron, then the badge to its left.
    const int chevron = 20;
    // The + 1 is there because QRect::right() is the last pixel inside: with right at 387, a
    // chevron of 20 covers 368 to 387.
    painter->drawPixmap(QRect(right - chevron + 1, area.center().y() - chevron / 2, chevron, chevron), chevron_);
    right -= chevron + 8;
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.85);
    if (model_->velocityLoaded()) {
        const QString badge = velocityBadgeText(product.velocity);
        const QFontMetrics metrics(small);
        // The pill is the text plus 8 pixels at either side and 3 above and below. A badge text 40
        // wide with right at 359 gives a pill from 303, 56 wide, and the texts then end by 295.
        const QRect pill(right - metrics.horizontalAdvance(badge) - 16, area.center().y() - metrics.height() / 2 - 3,
            metrics.horizontalAdvance(badge) + 16, metrics.height() + 6);
        const QColor tone = velocityBadgeColour(product.velocity);
        QColor tint = tone;
        tint.setAlphaF(0.15);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
        painter->setPen(tone);
        painter->setFont(small);
        painter->drawText(pill, Qt::AlignCenter, badge);
        right = pill.left() - 8;
    }

    // The floor of 10 keeps the width positive in a very narrow view, where the badge could use up
    // all the room.
    const int width = std::max(10, right - area.left());
    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    // Moves down only by the lines really drawn, so after a one-line title or without a vendor the
    // figures move up.
    int y = area.top();
    painter->setPen(option.palette.color(QPalette::Text));
    painter->setFont(bold);
    for (const QString& line : inventoryTitleLines(product.title(), bold, width, 2)) {
        painter->drawText(QRect(area.left(), y, width, boldMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine, line);
        y += boldMetrics.height();
    }
    const QFontMetrics smallMetrics(small);
    painter->setFont(small);
    if (const std::optional<QString> vendor = product.vendor()) {
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(area.left(), y, width, smallMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine,
            smallMetrics.elidedText(*vendor, Qt::ElideRight, width));
        y += smallMetrics.height();
    }
    painter->setPen(option.palette.color(QPalette::Text));
    // Read through the model, as the wording depends on whether any product has a cost, which the
    // model keeps to itself.
    const QString figures = index.data(InventoryProductModel::FiguresRole).toString();
    painter->drawText(QRect(area.left(), y, width, smallMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine,
        smallMetrics.elidedText(figures, Qt::ElideRight, width));
    painter->restore();
}

} // namespace ravelin::finance_stock
