#pragma once

#include "utils/lookup/product_browser.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

class QFontMetrics;

namespace ravelin {
class ProductThumbnails;
} // namespace ravelin

namespace ravelin::lookup {

// One stock badge of a tile: where it is drawn, what it reads and, when it can be
// tapped, which variant's stock it edits.
struct TileBadge {
    QRect rect;
    QString text;
    qint64 stock = 0;
    bool tappable = false;
    int variant = -1;
    QString locationId;
    QString locationLabel;
};

// Where each part of a product tile goes, worked out the same way for drawing and for
// finding the badge under a tap.
struct TileLayout {
    QRect card, image, title, detail;
    QList<TileBadge> badges;
    QList<std::pair<QRect, QString>> variantLines;
    int height = 0;
};
TileLayout layoutProductTile(const ShopifyProduct& product, const BrowserCatalogue& catalogue, qsizetype place,
    const QRect& row, const QFontMetrics& text, const QFontMetrics& badge);

// The tile's height from its counts alone (the same as its layout's), so that the list
// sizes its rows without laying each one out.
int productTileHeight(const ShopifyProduct& product, qsizetype locations, int textHeight);

// The filtered and sorted products of one prepared catalogue, one row each.
class ProductListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPlaceRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void show(std::shared_ptr<const BrowserCatalogue> catalogue, QList<qsizetype> places);
    const BrowserCatalogue* catalogue() const { return catalogue_.get(); }
    const QList<qsizetype>& places() const { return places_; }
    const ShopifyProduct& productAt(int row) const { return *catalogue_->products[places_[row]]; }
    // The row's tile height (productTileHeight) for the text height, worked out once per
    // product of the catalogue rather than again after every search's reset.
    int tileHeight(int row, int textHeight) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const BrowserCatalogue> catalogue_;
    QList<qsizetype> places_;
    // Per place of the catalogue, its tile's height for heightsText_ (0 until asked).
    mutable std::vector<int> heights_;
    mutable int heightsText_ = -1;
};

// Draws a product tile: the picture (asked of the thumbnails only as the tile is
// painted; an empty box while it loads, a broken picture when it failed, an inventory
// icon when the product has none), title, muted line, stock badges coloured by their
// figure and the variant rows; a tap on a tappable badge is reported.
class ProductTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kImageSize = 48;

    explicit ProductTileDelegate(ProductThumbnails* thumbnails, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The colour of a badge's figure: purple below 0, red at 0, orange to 5, green above.
    static QColor badgeColour(qint64 stock);

signals:
    void badgeTapped(int row, const ravelin::lookup::TileBadge& badge);

private:
    void paintPicture(QPainter* painter, const QRect& box, const ShopifyProduct& product, const QPalette& palette) const;

    QPointer<ProductThumbnails> thumbnails_;
};

} // namespace ravelin::lookup
