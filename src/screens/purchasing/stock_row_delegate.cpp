#include "screens/purchasing/stock_row_delegate.h"

#include "design/widgets/material_icon.h"
#include "screens/purchasing/stock_list_model.h"
#include "screens/suppliers/status_colours.h"
#include "screens/suppliers/variant_row_look.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace ravelin::purchasing {

namespace {

constexpr int kPad = 8;
constexpr int kBarWidth = 4;
constexpr int kCartSide = 32;
constexpr int kMinColumn = 72;
constexpr int kPieceGap = 8;
constexpr int kStockIcon = 14;
const QColor kOrange(0xFF, 0x98, 0x00);
const QString kCaption = QStringLiteral("Also from:");
const QString kJoin = QStringLiteral("  ·  ");

using suppliers::VariantRowLook;

int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }

QFont boldOf(QFont font)
{
    font.setBold(true);
    return font;
}

QColor greyOf(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

// The width the rows are laid out at: the list's viewport.
int rowWidth(const QStyleOptionViewItem& option)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    return view ? view->viewport()->width() : 600;
}

int bodyWidth(int rowWidth, bool hasMinStock) { return stockRowGeometry(QRect(0, 0, rowWidth, 1), hasMinStock).body.width(); }

// The fixed part of a row's height: the padding, the title, the detail and stock lines.
int fixedHeight(const QFont& font)
{
    const int detail = lineHeight(VariantRowLook::detailFont(font));
    return 2 * kPad + lineHeight(VariantRowLook::titleFont(font)) + 2 + detail + 2 + std::max(detail, kStockIcon);
}

} // namespace

StockRowGeometry stockRowGeometry(const QRect& rect, bool hasMinStock)
{
    const QRect inner = rect.adjusted(kPad, kPad, -kPad, -kPad);
    StockRowGeometry geometry;
    geometry.bar = QRect(inner.left(), inner.top(), kBarWidth, inner.height());
    geometry.cart = QRect(inner.right() - kCartSide + 1, rect.center().y() - kCartSide / 2, kCartSide, kCartSide);
    int right = geometry.cart.left() - kPad;
    if (hasMinStock) {
        geometry.minStock = QRect(right - kMinColumn + 1, inner.top(), kMinColumn, inner.height());
        right = geometry.minStock.left() - kPad;
    }
    const int left = geometry.bar.right() + 1 + kPad + kPad / 2;
    geometry.body = QRect(left, inner.top(), std::max(0, right - left + 1), inner.height());
    return geometry;
}

AltLineLayout altLineLayout(
    const QFont& font, const QList<AltSupplierInfo>& offers, const QList<bool>& beating, int width)
{
    AltLineLayout layout;
    if (offers.isEmpty())
        return layout;
    const QFontMetrics plain(font);
    const QFontMetrics bold(boldOf(font));
    const int height = plain.height();
    int x = 0;
    int y = 0;
    const auto place = [&](int pieceWidth) {
        if (x > 0 && x + pieceWidth > width) {
            x = 0;
            y += height;
        }
        layout.pieces.append(QRect(x, y, std::min(pieceWidth, std::max(width, 1)), height));
        x += pieceWidth + kPieceGap;
    };
    place(plain.horizontalAdvance(kCaption));
    for (qsizetype i = 0; i < offers.size(); ++i)
        place((beating.value(i) ? bold : plain).horizontalAdvance(altSupplierText(offers[i])));
    layout.height = y + height;
    return layout;
}

QRect StockRowDelegate::cartButtonRect(const QRect& rowRect) { return stockRowGeometry(rowRect, false).cart; }

const QPixmap& StockRowDelegate::icon(const QString& name, const QColor& colour, int side, qreal ratio) const
{
    const QString key = QStringLiteral("%1 %2 %3@%4").arg(name).arg(colour.rgba()).arg(side).arg(ratio);
    auto found = icons_.find(key);
    if (found == icons_.end())
        found = icons_.insert(key, ui::materialPixmap(name, side, colour, ratio));
    return *found;
}

void StockRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const StockListModel*>(index.model());
    const StockRow* row = model ? model->rowAt(index.row()) : nullptr;
    if (row)
        paintRow(painter, option, *row, model->inCart(row->variantId()));
}

void StockRowDelegate::paintRow(
    QPainter* painter, const QStyleOptionViewItem& option, const StockRow& row, bool inCart) const
{
    const QPalette& palette = option.palette;
    const qreal ratio = painter->device()->devicePixelRatioF();
    const StockLine stock = stockLineOf(row);
    const StockRowGeometry geometry = stockRowGeometry(option.rect, row.minStock.has_value());
    painter->save();
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawLine(option.rect.left() + kPad, option.rect.bottom(), option.rect.right() - kPad, option.rect.bottom());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(stock.colour);
    painter->drawRoundedRect(QRectF(geometry.bar), 2, 2);

    const QFont title = VariantRowLook::titleFont(option.font);
    const QFont detail = VariantRowLook::detailFont(option.font);
    const QRect& body = geometry.body;
    int top = body.top();
    painter->setFont(title);
    painter->setPen(palette.color(QPalette::Text));
    const QFontMetrics titleMetrics(title);
    painter->drawText(QRect(body.left(), top, body.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(stockRowTitle(row), Qt::ElideRight, body.width()));
    top += titleMetrics.height() + 2;

    painter->setFont(detail);
    const QFontMetrics detailMetrics(detail);
    painter->setPen(greyOf(palette));
    painter->drawText(QRect(body.left(), top, body.width(), detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        detailMetrics.elidedText(stockRowDetail(row.row), Qt::ElideRight, body.width()));
    top += detailMetrics.height() + 2;

    // The stock line: icon and label in the tone, the threshold in grey, the shortfall in orange.
    const int stockHeight = std::max(detailMetrics.height(), kStockIcon);
    painter->drawPixmap(QPoint(body.left(), top + (stockHeight - kStockIcon) / 2),
        icon(QStringLiteral("inventory_2"), stock.colour, kStockIcon, ratio));
    int x = body.left() + kStockIcon + 4;
    const auto piece = [&](const QString& text, const QColor& colour) {
        const int room = body.right() + 1 - x;
        if (room <= 0)
            return;
        painter->setPen(colour);
        const QString shown = detailMetrics.elidedText(text, Qt::ElideRight, room);
        painter->drawText(QRect(x, top, room, stockHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += detailMetrics.horizontalAdvance(shown);
    };
    piece(stock.text, stock.colour);
    if (stock.threshold)
        piece(kJoin + QStringLiteral("Threshold: ") + QString::number(*stock.threshold), greyOf(palette));
    if (stock.below)
        piece(QStringLiteral("  (") + QString::number(*stock.below) + QStringLiteral(" below)"), kOrange);
    top += stockHeight + 2;

    if (!row.offers.isEmpty()) {
        const QList<bool> beating = offersBeating(row.row.bottleCost(), row.offers);
        const AltLineLayout layout = altLineLayout(detail, row.offers, beating, body.width());
        const QColor green = suppliers::goodColour(palette);
        for (qsizetype i = 0; i < layout.pieces.size(); ++i) {
            const QRect at = layout.pieces[i].translated(body.left(), top);
            const bool strong = i > 0 && beating.value(i - 1);
            const QFont font = strong ? boldOf(detail) : detail;
            painter->setFont(font);
            painter->setPen(strong ? green : greyOf(palette));
            const QString text = i == 0 ? kCaption : altSupplierText(row.offers[i - 1]);
            painter->drawText(at, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(font).elidedText(text, Qt::ElideRight, at.width()));
        }
    }

    if (row.minStock) {
        const QRect& column = geometry.minStock;
        painter->setFont(detail);
        painter->setPen(greyOf(palette));
        const int captionHeight = detailMetrics.height();
        const int numberHeight = titleMetrics.height();
        const int startY = column.center().y() - (captionHeight + numberHeight) / 2;
        painter->drawText(QRect(column.left(), startY, column.width(), captionHeight), Qt::AlignCenter,
            QStringLiteral("Min Stock"));
        painter->setFont(title);
        painter->setPen(stock.below ? kOrange : palette.color(QPalette::Highlight));
        painter->drawText(QRect(column.left(), startY + captionHeight, column.width(), numberHeight), Qt::AlignCenter,
            QString::number(*row.minStock));
    }

    const QRect cart = geometry.cart.adjusted(4, 4, -4, -4);
    painter->drawPixmap(cart.topLeft(),
        inCart ? icon(QStringLiteral("shopping_cart"), palette.color(QPalette::Highlight), cart.width(), ratio)
               : icon(QStringLiteral("add_shopping_cart"), greyOf(palette), cart.width(), ratio));
    painter->restore();
}

QSize StockRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const StockListModel*>(index.model());
    if (!model)
        return {};
    switch (model->kindAt(index.row())) {
    case StockEntryKind::gap:
        return {1, kGapHeight};
    case StockEntryKind::row: {
        const StockRow& row = *model->rowAt(index.row());
        int height = fixedHeight(option.font);
        if (!row.offers.isEmpty()) {
            const QFont detail = VariantRowLook::detailFont(option.font);
            height += 2
                + altLineLayout(detail, row.offers, offersBeating(row.row.bottleCost(), row.offers),
                    bodyWidth(rowWidth(option), row.minStock.has_value()))
                      .height;
        }
        return {1, std::max(height, kCartSide + 2 * kPad)};
    }
    default: {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const QWidget* widget = view ? view->indexWidget(index) : nullptr;
        return {1, widget ? widget->sizeHint().height() : lineHeight(option.font) + 2 * kPad};
    }
    }
}

bool StockRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* list = qobject_cast<const StockListModel*>(model);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!list || mouse->button() != Qt::LeftButton || !list->rowAt(index.row())
        || !cartButtonRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    emit cartPressed(index.row());
    return true;
}

bool StockRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* model = qobject_cast<const StockListModel*>(index.model());
    const StockRow* row = model ? model->rowAt(index.row()) : nullptr;
    if (event->type() == QEvent::ToolTip && row && cartButtonRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(),
            model->inCart(row->variantId()) ? QStringLiteral("Remove from reorder cart")
                                            : QStringLiteral("Add to reorder cart"),
            view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace ravelin::purchasing
