#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace ravelin::pos {

class ProductThumbnails;

// Draws one row of the till's product list: the 44 × 44 thumbnail (a wine glass on a
// tinted square until the picture is there, or when it has none or it failed), the
// bold title on at most two lines, the price line with the stock, the chevron of a
// product with variants to choose, and a thin divider below. Texts are drawn as plain
// text. Asking for a thumbnail is what fetches it, so only rows on screen fetch.
class ProductRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kThumb = 44;
    static constexpr int kRowHeight = 64;

    ProductRowDelegate(ProductThumbnails* thumbnails, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPointer<ProductThumbnails> thumbnails_;
};

} // namespace ravelin::pos
