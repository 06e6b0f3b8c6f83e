/*
 * Lays out, measures and paints the product tiles of a list view and reports taps on their stock
 * badges. The model maps each row to a place in a shared catalogue, and the delegate turns that
 * place into a layout. Painting and tap handling both call the one layout function, so a badge is
 * found exactly where it was drawn. Row heights come from a separate, cheaper calculation that has
 * to agree with the layout, and the model caches them per place until the catalogue or the text
 * height changes.
 */
#include "screens/products/product_tiles.h"

#include "design/widgets/material_icon.h"
#include "services/product_thumbnails.h"
#include "utils/location_label.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ravelin::lookup {

namespace {

// Pixel sizes shared by the layout, the height calculation and the painting; the vertical margin
// is half of kTileMargin, so 2 above and 2 below each card.
constexpr int kTileMargin = 4;
constexpr int kTilePadding = 10;
constexpr int kTileImage = ProductTileDelegate::kImageSize;
constexpr int kBadgeHeight = 20;
constexpr int kBadgeGap = 6;
constexpr int kEditIcon = 12;

QFont tileTitleFont(const QFont& base)
{
    QFont font = base;
    font.setPointSize(14);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont tileBadgeFont(const QFont& base)
{
    QFont font = base;
    font.setPointSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Lays badges left to right from the point on one line (the card clips what runs past
// its edge), so that a tile's height follows from its counts alone; gives the line's
// bottom, or the top when there are none.
int lineOfBadges(QList<TileBadge>& badges, qsizetype from, int left, int top, const QFontMetrics& badge)
{
    int x = left;
    for (qsizetype at = from; at < badges.size(); ++at) {
        TileBadge& b = badges[at];
        // The 12 is the 6 pixel inset that paint leaves on each side of the text, and a tappable
        // badge adds 14 for the pencil and its gap. A text 40 wide thus gives a badge of 52, or 66
        // with the pencil, and the next badge starts 6 further on.
        const int width = badge.horizontalAdvance(b.text) + 12 + (b.tappable ? kEditIcon + 2 : 0);
        b.rect = QRect(x, top, width, kBadgeHeight);
        x += width + kBadgeGap;
    }
    return from < badges.size() ? top + kBadgeHeight : top;
}

// Whether the tile has its muted line: a vendor, a type, or the one variant's price.
bool tileHasDetail(const ShopifyProduct& product)
{
    return (product.vendor && !product.vendor->isEmpty()) || (product.productType && !product.productType->isEmpty())
        || product.variants.size() == 1;
}

} // namespace

// Works downwards with y as the next free line, in the coordinates of the row rectangle. The place
// has to be the product's own index in the catalogue, since the prepared stock figures are looked
// up by it.
TileLayout layoutProductTile(const ShopifyProduct& product, const BrowserCatalogue& catalogue, qsizetype place,
    const QRect& row, const QFontMetrics& text, const QFontMetrics& badge)
{
    TileLayout out;
    out.card = row.adjusted(kTileMargin, kTileMargin / 2, -kTileMargin, -kTileMargin / 2);
    const int left = out.card.left() + kTilePadding;
    out.image = QRect(left, out.card.top() + kTilePadding, kTileImage, kTileImage);
    // QRect::right() and bottom() name the last pixel inside the rectangle, hence the + 1 wherever
    // the next part starts.
    const int textLeft = out.image.right() + 1 + kTilePadding;
    const int right = out.card.right() - kTilePadding;
    int y = out.card.top() + kTilePadding;
    out.title = QRect(textLeft, y, right - textLeft, text.height() + 6);
    y = out.title.bottom() + 1;
    if (tileHasDetail(product)) {
        out.detail = QRect(textLeft, y, right - textLeft, text.height());
        y = out.detail.bottom() + 3;
    }
    // Set only for a product with exactly one variant, whose location badges can then be edited
    // directly.
    const ProductVariant* only = product.variants.size() == 1 ? &product.variants.first() : nullptr;
    const BrowserCatalogue::Prepared& prepared = catalogue.prepared[size_t(place)];
    for (qsizetype at = 0; at < catalogue.locations.size(); ++at) {
        const BrowserLocation& location = catalogue.locations[at];
        const qint64 stock = prepared.stock[size_t(at)];
        // The prepared stock runs parallel to the catalogue's locations. A location badge can be
        // tapped only if the sole variant has an inventory level there; otherwise it shows its
        // figure with variant -1, which names no variant to edit.
        const bool stocked = only
            && std::any_of(only->inventoryLevels.begin(), only->inventoryLevels.end(),
                [&](const InventoryLevel& level) { return level.locationId == location.id; });
        out.badges.append({{}, location.label + QStringLiteral(": ") + QString::number(stock), stock, stocked,
            stocked ? 0 : -1, location.id, location.label});
    }
    y = lineOfBadges(out.badges, 0, textLeft, y + 2, badge) + 4;
    // With several variants each gets a text line and, below it, badges for its own inventory
    // levels, all tappable and carrying the variant's index. A variant without levels takes up no
    // badge line.
    if (product.variants.size() > 1) {
        for (int v = 0; v < product.variants.size(); ++v) {
            const ProductVariant& variant = product.variants[v];
            out.variantLines.append({QRect(textLeft, y, right - textLeft, text.height()), variantDetailLine(variant)});
            y += text.height() + 2;
            const qsizetype first = out.badges.size();
            for (const InventoryLevel& level : variant.inventoryLevels) {
                const QString label = abbrevLocation(level.locationName);
                out.badges.append({{}, label + QStringLiteral(": ") + QString::number(level.available), level.available,
                    true, v, level.locationId, label});
            }
            if (out.badges.size() > first)
                y = lineOfBadges(out.badges, first, textLeft, y, badge) + 4;
        }
    }
    // The picture sets the least height when the text is shorter. Subtracting the row's top turns
    // the absolute position into a height.
    out.height = std::max(y, out.image.bottom() + 1) + kTilePadding + kTileMargin / 2 - row.top();
    return out;
}

// Repeats the layout's vertical steps without rectangles or text widths, so a change of spacing in
// one has to be made in the other. With text 16 high, a detail line, one variant and two
// locations: 12 + 22 = 34, + 18 = 52, + 26 = 78, and with the lower padding and margin 90.
int productTileHeight(const ShopifyProduct& product, qsizetype locations, int textHeight)
{
    const int top = kTileMargin / 2 + kTilePadding;
    int y = top + textHeight + 6;
    if (tileHasDetail(product))
        y += textHeight + 2;
    y += 2 + (locations > 0 ? kBadgeHeight : 0) + 4;
    if (product.variants.size() > 1) {
        for (const ProductVariant& variant : product.variants)
            y += textHeight + 2 + (variant.inventoryLevels.isEmpty() ? 0 : kBadgeHeight + 4);
    }
    return std::max(y, top + kTileImage) + kTilePadding + kTileMargin / 2;
}

// A search or sort passes the same catalogue with other places, and then the cached heights still
// hold. A different catalogue gives the places a new meaning, so they are dropped. The catalogue
// may be null as long as the places are empty, because then no row asks for a product.
void ProductListModel::show(std::shared_ptr<const BrowserCatalogue> catalogue, QList<qsizetype> places)
{
    beginResetModel();
    if (catalogue != catalogue_) {
        heights_.clear();
        heightsText_ = -1;
    }
    catalogue_ = std::move(catalogue);
    places_ = std::move(places);
    endResetModel();
}

// Fills the cache on demand. A new text height, or the -1 left by show, resets every entry to 0
// first. Zero can mean "not worked out" because a real tile is at least 72 high: 12 above the
// picture, 48 for it and 12 below.
int ProductListModel::tileHeight(int row, int textHeight) const
{
    if (textHeight != heightsText_) {
        heights_.assign(size_t(catalogue_->products.size()), 0);
        heightsText_ = textHeight;
    }
    // Indexed by place and not by row, so a product keeps its height when filtering moves it to
    // another row.
    int& height = heights_[size_t(places_[row])];
    if (height == 0)
        height = productTileHeight(productAt(row), catalogue_->locations.size(), textHeight);
    return height;
}

int ProductListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(places_.size()); }

QVariant ProductListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= places_.size())
        return {};
    if (role == Qt::DisplayRole)
        return productAt(index.row()).title;
    if (role == kPlaceRole)
        return QVariant::fromValue(places_[index.row()]);
    return {};
}

ProductTileDelegate::ProductTileDelegate(ProductThumbnails* thumbnails, QObject* parent)
    : QStyledItemDelegate(parent), thumbnails_(thumbnails)
{
}

// Tries the picture first and otherwise draws a rounded box with at most one icon. The box stays
// empty when there is a url whose picture is neither ready nor failed.
void ProductTileDelegate::paintPicture(
    QPainter* painter, const QRect& box, const ShopifyProduct& product, const QPalette& palette) const
{
    const QString url = product.imageUrl.value_or(QString());
    const QImage* image = url.isEmpty() || !thumbnails_ ? nullptr : thumbnails_->image(url);
    if (image) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(box), 6, 6);
        // The save and restore keep the rounded clip from cutting off the title and badges drawn
        // later.
        painter->save();
        painter->setClipPath(rounded);
        painter->drawImage(box, *image);
        painter->restore();
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette.color(QPalette::AlternateBase));
    painter->drawRoundedRect(box, 6, 6);
    const QColor muted = palette.color(QPalette::PlaceholderText);
    // Centres a square in the picture box: a side of 28 in a box of 48 starts 10 pixels in.
    const auto centred = [&](int side) {
        return QRect(box.left() + (box.width() - side) / 2, box.top() + (box.height() - side) / 2, side, side);
    };
    if (url.isEmpty())
        ui::materialIcon(QStringLiteral("inventory_2"), muted, 28).paint(painter, centred(28));
    else if (!thumbnails_ || thumbnails_->hasFailed(url))
        ui::materialIcon(QStringLiteral("broken_image"), muted, 24).paint(painter, centred(24));
}

QColor ProductTileDelegate::badgeColour(qint64 stock)
{
    if (stock < 0)
        return QColor(0x8e, 0x24, 0xaa);
    if (stock == 0)
        return QColor(0xd3, 0x2f, 0x2f);
    if (stock <= 5)
        return QColor(0xef, 0x6c, 0x00);
    return QColor(0x2e, 0x7d, 0x32);
}

// Draws the whole tile itself without calling the base class, so no selection or focus marking
// appears. Rows of a model other than ProductListModel are left blank.
void ProductTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ProductListModel*>(index.model());
    if (!model)
        return;
    const ShopifyProduct& product = model->productAt(index.row());
    const QFont titleFont = tileTitleFont(option.font);
    const QFont badgeFont = tileBadgeFont(option.font);
    const TileLayout tile = layoutProductTile(product, *model->catalogue(), model->places()[index.row()], option.rect,
        QFontMetrics(option.font), QFontMetrics(badgeFont));
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(palette.color(QPalette::Mid), 1));
    painter->setBrush(palette.color(QPalette::Base));
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing.
    painter->drawRoundedRect(QRectF(tile.card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    paintPicture(painter, tile.image, product, palette);

    painter->setFont(titleFont);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(tile.title, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(product.title, Qt::ElideRight, tile.title.width()));
    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    // The rectangle stays null when the layout gave the product no muted line.
    if (!tile.detail.isNull())
        painter->drawText(tile.detail, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(productDetailLine(product), Qt::ElideRight, tile.detail.width()));
    QFont bold = option.font;
    bold.setPointSize(12);
    bold.setBold(true);
    for (const auto& [rect, line] : tile.variantLines) {
        painter->setFont(bold);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(bold).elidedText(line, Qt::ElideRight, rect.width()));
    }
    painter->setFont(badgeFont);
    for (const TileBadge& badge : tile.badges) {
        // Fill and outline are the figure's own colour at 12% and 60% opacity, so one colour
        // choice settles the whole badge.
        QColor colour = badgeColour(badge.stock);
        QColor fill = colour;
        fill.setAlphaF(0.12f);
        QColor edge = colour;
        edge.setAlphaF(0.6f);
        painter->setBrush(fill);
        painter->setPen(QPen(edge, 1));
        painter->drawRoundedRect(QRectF(badge.rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter->setPen(colour);
        QRect textRect = badge.rect.adjusted(6, 0, -6, 0);
        if (badge.tappable) {
            QColor iconColour = colour;
            iconColour.setAlphaF(0.8f);
            // The pencil takes the last 12 pixels inside the inset, and the text's right edge is
            // pulled back to clear it, using up the 14 pixels reserved by lineOfBadges.
            const QRect icon(textRect.right() - kEditIcon + 1, badge.rect.center().y() - kEditIcon / 2, kEditIcon, kEditIcon);
            ui::materialIcon(QStringLiteral("edit"), iconColour, kEditIcon).paint(painter, icon);
            textRect.setRight(icon.left() - 2);
        }
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, badge.text);
    }
    painter->restore();
}

// Asks the model's cache, since the view may want the size of every row again after each reset.
// The 600 is only a fallback width for an option without a widget.
QSize ProductTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ProductListModel*>(index.model());
    if (!model)
        return {};
    const int width = option.widget ? option.widget->width() : 600;
    return {width, model->tileHeight(index.row(), option.fontMetrics.height())};
}

// Acts on the release of a mouse button and leaves other events to the base class. The layout is
// worked out anew from the row's current rectangle, in the same coordinates as the event's
// position.
bool ProductTileDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* products = qobject_cast<const ProductListModel*>(model);
    if (event->type() != QEvent::MouseButtonRelease || !products)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const TileLayout tile = layoutProductTile(products->productAt(index.row()), *products->catalogue(),
        products->places()[index.row()], option.rect, option.fontMetrics, QFontMetrics(tileBadgeFont(option.font)));
    for (const TileBadge& badge : tile.badges) {
        if (badge.tappable && badge.rect.contains(at)) {
            // The badge belongs to the local layout, so a directly connected slot has to copy
            // whatever it needs after it returns.
            emit badgeTapped(index.row(), badge);
            return true;
        }
    }
    return false;
}

} // namespace ravelin::lookup
