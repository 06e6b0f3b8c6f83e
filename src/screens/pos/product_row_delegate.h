#pragma once

#include <QCache>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <utility>

namespace ravelin {
class ProductThumbnails;
} // namespace ravelin

namespace ravelin::pos {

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
    static constexpr int kKeptTitles = 500;

    ProductRowDelegate(ProductThumbnails* thumbnails, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // A picture drawn once and kept while its colour and pixel ratio stay the same.
    struct Drawn {
        const QPixmap& get(QRgb colour, qreal ratio, const std::function<QPixmap()>& draw);
        QPixmap pixmap;
        QRgb colour = 0;
        qreal ratio = 0;
    };

    // What every row draws alike, and the titles' lines, are kept, so a repaint of the
    // list (each keystroke of a search) lays out and draws only what differs.
    const QPixmap& placeholder(const QColor& highlight, qreal ratio) const;
    const QPixmap& chevronPixmap(const QColor& colour, qreal ratio) const;
    const QStringList& titleLines(const QString& title, const QFont& font, int width) const;

    QPointer<ProductThumbnails> thumbnails_;
    mutable Drawn placeholder_;
    mutable Drawn chevron_;
    mutable QCache<std::pair<QString, int>, QStringList> lines_{kKeptTitles};
    mutable QFont linesFont_;
};

} // namespace ravelin::pos
