#include "screens/pos/product_row_delegate.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "screens/pos/product_list_model.h"
#include "services/product_thumbnails.h"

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

const QPixmap& ProductRowDelegate::Drawn::get(QRgb colour, qreal ratio, const std::function<QPixmap()>& draw)
{
    if (pixmap.isNull() || colour != this->colour || ratio != this->ratio) {
        pixmap = draw();
        this->colour = colour;
        this->ratio = ratio;
    }
    return pixmap;
}

const QPixmap& ProductRowDelegate::placeholder(const QColor& highlight, qreal ratio) const
{
    return placeholder_.get(highlight.rgba(), ratio, [&] {
        QPixmap square(QSize(kThumb, kThumb) * ratio);
        square.setDevicePixelRatio(ratio);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, kThumb, kThumb), 6, 6);
        QColor tint = highlight;
        tint.setAlpha(40);
        painter.fillPath(rounded, tint);
        painter.drawPixmap(QRect(0, 0, kThumb, kThumb).center() - QPoint(12, 12),
            ui::materialPixmap(QStringLiteral("wine_bar"), 24, highlight, ratio));
        return square;
    });
}

const QPixmap& ProductRowDelegate::chevronPixmap(const QColor& colour, qreal ratio) const
{
    return chevron_.get(
        colour.rgba(), ratio, [&] { return ui::materialPixmap(QStringLiteral("expand_more"), 22, colour, ratio); });
}

const QStringList& ProductRowDelegate::titleLines(const QString& title, const QFont& font, int width) const
{
    if (font != linesFont_) {
        lines_.clear();
        linesFont_ = font;
    }
    // Rows with a chevron have less room, so a title may be kept for two widths.
    const std::pair<QString, int> key(title, width);
    if (const QStringList* held = lines_.object(key))
        return *held;
    auto* lines = new QStringList(twoLines(title, font, width));
    lines_.insert(key, lines);
    return *lines;
}

void ProductRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    const QRect row = option.rect;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, palette.color(QPalette::AlternateBase));

    const QRect thumb(row.left() + kPad, row.top() + (row.height() - kThumb) / 2, kThumb, kThumb);
    const QString url = index.data(ProductListModel::ImageUrlRole).toString();
    const QImage* image = thumbnails_ ? thumbnails_->image(url) : nullptr;
    if (image) {
        QPainterPath rounded;
        rounded.addRoundedRect(thumb, 6, 6);
        painter->setClipPath(rounded);
        painter->drawImage(thumb, *image);
        painter->setClipping(false);
    } else {
        painter->drawPixmap(thumb.topLeft(), placeholder(palette.color(QPalette::Highlight), ratio));
    }

    const bool chevron = index.data(ProductListModel::ChevronRole).toBool();
    const int textLeft = thumb.right() + kPad + 2;
    const int textRight = row.right() - kPad - (chevron ? 28 : 0);
    const int width = std::max(10, textRight - textLeft);

    QFont bold = option.font;
    bold.setBold(true);
    const QStringList& title = titleLines(index.data(Qt::DisplayRole).toString(), bold, width);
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
        painter->drawPixmap(
            row.right() - kPad - 22, row.center().y() - 11, chevronPixmap(palette.color(QPalette::Text), ratio));
    }

    QColor divider = palette.color(QPalette::Mid);
    divider.setAlpha(90);
    painter->setPen(divider);
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    painter->restore();
}

} // namespace ravelin::pos
