#pragma once

#include "models/online_store/catalogue.h"
#include "models/pos/pos_cart.h"
#include "services/online_store/catalogue_index.h"

#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QWidget>

#include <optional>

namespace ravelin {
class PosCartNotifier;
}

namespace ravelin {
class ProductThumbnails;
} // namespace ravelin

namespace ravelin::pos {

// The first variant of each of the ids in catalogue order, found through the
// catalogue's index.
QHash<QString, const ProductVariant*> firstVariantsById(
    const Catalogue& catalogue, const CatalogueIndex& index, const QSet<QString>& ids);
// A line's stock: for a catalogue line with a source location whose variant is in the
// catalogue and tracked, its available quantity at that location; otherwise none.
std::optional<qint64> lineStock(const PosCartItem& item, const QHash<QString, const ProductVariant*>& variants);

// A line's 36 × 36 picture with rounded corners: its image scaled to cover, or a grey
// square with a glass while it has none or the image does not load.
class CartThumb : public QWidget {
    Q_OBJECT
public:
    CartThumb(const std::optional<QString>& imageUrl, ProductThumbnails* thumbnails, QWidget* parent = nullptr);

    bool hasImage() const { return !image_.isNull(); }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap image_;
};

// One line of the cart: picture, title, the money-off toggle while a discount is set,
// removal, quantity steps, the stock badge, the restock toggle and the line amount.
// Every button is a call on the cart notifier.
class CartLineRow : public QWidget {
    Q_OBJECT
public:
    CartLineRow(const PosCartItem& item, bool discountSet, std::optional<qint64> stock, PosCartNotifier& cart,
        ProductThumbnails* thumbnails, QWidget* parent = nullptr);

    const QString& variantId() const { return variantId_; }

private:
    QString variantId_;
};

} // namespace ravelin::pos
