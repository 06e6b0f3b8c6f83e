#include "screens/pos/product_row_delegate.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "screens/pos/product_list_model.h"
#include "screens/pos/product_thumbnails.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace ravelin::pos {

namespace {

constexpr int kPad = 10;

// The text in at most two lines of the width, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()));
        if (lines.size() == 2 && line.textStart() + line.textLength() < text.size())
            lines.last() = QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
    }
    layout.endLayout();
    return lines;
}

} // namespace

ProductRowDelegate::ProductRowDelegate(ProductThumbnails* thumbnails, QObject* parent)
    : QStyledItemDelegate(parent), thumbnails_(thumbnails)
{
}

QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kRowHeight};
}

void ProductRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    const QRect row = option.rect;
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, palette.color(QPalette::AlternateBase));

    const QRect thumb(row.left() + kPad, row.top() + (row.height() - kThumb) / 2, kThumb, kThumb);
    QPainterPath rounded;
    rounded.addRoundedRect(thumb, 6, 6);
    const QString url = index.data(ProductListModel::ImageUrlRole).toString();
    const QImage* image = thumbnails_ ? thumbnails_->image(url) : nullptr;
    if (image) {
        painter->setClipPath(rounded);
        painter->drawImage(thumb, *image);
        painter->setClipping(false);
    } else {
        QColor tint = palette.color(QPalette::Highlight);
        tint.setAlpha(40);
        painter->fillPath(rounded, tint);
        const QPixmap glass = ui::materialPixmap(QStringLiteral("wine_bar"), 24, palette.color(QPalette::Highlight),
            painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
        painter->drawPixmap(thumb.center() - QPoint(12, 12), glass);
    }

    const bool chevron = index.data(ProductListModel::ChevronRole).toBool();
    const int textLeft = thumb.right() + kPad + 2;
    const int textRight = row.right() - kPad - (chevron ? 28 : 0);
    const int width = std::max(10, textRight - textLeft);

    QFont bold = option.font;
    bold.setBold(true);
    const QStringList title = twoLines(index.data(Qt::DisplayRole).toString(), bold, width);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics metrics(option.font);
    const int block = boldMetrics.height() * int(title.size()) + 2 + metrics.height();
    int y = row.top() + (row.height() - block) / 2;
    painter->setPen(palette.color(QPalette::Text));
    painter->setFont(bold);
    for (const QString& line : title) {
        painter->drawText(QRect(textLeft, y, width, boldMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += boldMetrics.height();
    }
    y += 2;

    painter->setFont(option.font);
    const QString price = index.data(ProductListModel::PriceLineRole).toString();
    painter->drawText(QRect(textLeft, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, price);
    const QString stock = index.data(ProductListModel::StockTextRole).toString();
    if (!stock.isEmpty()) {
        const int after = textLeft + metrics.horizontalAdvance(price);
        const QString dot = QStringLiteral("  ·  ");
        QColor muted = palette.color(QPalette::Text);
        muted.setAlphaF(0.6);
        painter->setPen(muted);
        painter->drawText(QRect(after, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, dot);
        if (index.data(ProductListModel::NotStockedRole).toBool())
            painter->setPen(design::errorColour(palette));
        painter->drawText(QRect(after + metrics.horizontalAdvance(dot), y, width, metrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, stock);
    }

    if (chevron) {
        const QPixmap down = ui::materialPixmap(QStringLiteral("expand_more"), 22, palette.color(QPalette::Text),
            painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
        painter->drawPixmap(row.right() - kPad - 22, row.center().y() - 11, down);
    }

    QColor divider = palette.color(QPalette::Mid);
    divider.setAlpha(90);
    painter->setPen(divider);
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    painter->restore();
}

} // namespace ravelin::pos
