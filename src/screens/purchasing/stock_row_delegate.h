#pragma once

#include "utils/purchasing/stock_tab_rows.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QStyledItemDelegate>

namespace ravelin::purchasing {

// Where the parts of one stock row lie within its rectangle.
struct StockRowGeometry {
    QRect bar;
    QRect body;
    QRect minStock; // empty without a minimum stock
    QRect cart;
};
StockRowGeometry stockRowGeometry(const QRect& rect, bool hasMinStock);

// The "Also from:" line of a row laid out at a width: the caption and one piece per
// offer, each kept whole and wrapped onto further lines.
struct AltLineLayout {
    QList<QRect> pieces; // the caption first, relative to the line's top left
    int height = 0;
};
AltLineLayout altLineLayout(const QFont& font, const QList<AltSupplierInfo>& offers, const QList<bool>& beating,
    int width);

// Draws the Stock tab's rows: a bar in the row's tone, the title, the detail line, the
// stock line, the other suppliers' offers, the minimum stock and the cart button (a
// filled cart in the primary colour while the variant is in the cart, else an add-to-cart
// icon in the muted colour). A press on the cart button asks to toggle the row; other
// entries (headers, orders, the gap) are the widgets the tab puts on them.
class StockRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kGapHeight = 16;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The cart button's rectangle within a row's rectangle.
    static QRect cartButtonRect(const QRect& rowRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void cartPressed(int listRow);

private:
    const QPixmap& icon(const QString& name, const QColor& colour, int side, qreal ratio) const;
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const StockRow& row, bool inCart) const;

    mutable QHash<QString, QPixmap> icons_;
};

} // namespace ravelin::purchasing
