#pragma once

#include "screens/suppliers/catalogue_list_model.h"
#include "widgets/icon_pixmaps.h"

#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QStyledItemDelegate>

#include <optional>

namespace ravelin::suppliers {

// The small grey line under a row's name: its code, "£" + the case price ("/cs" and the
// pack size with one), "£" + the bottle price + "/btl", "RRP £" + the RRP, and the unit
// size, those present, joined by " · ".
QString catalogueRowDetail(const SupplierProduct& row);

// The mapping status beside a row: its shop product (in green, with the variant's title
// and SKU in grey, then its cost, retail price and compare-at price, those it has), else
// its suggestion (its confidence, the suggested product's title and the match's reason),
// else "No suggestions".
struct ShopifyStatus {
    enum class Kind { mapped, suggested, none };
    Kind kind = Kind::none;
    QString title;
    QStringList lines; // grey
    QString prices;    // a mapped variant's prices; empty when it has none
    std::optional<MatchConfidence> confidence;

    bool operator==(const ShopifyStatus&) const = default;
};
ShopifyStatus shopifyStatusOf(const CatalogueRowView& view);

// Where the parts of one row card lie within its rectangle. The tick box's column is
// kept on every row, so rows with and without one line up.
struct CatalogueRowGeometry {
    QRect check; // empty when the row offers no tick box
    QRect body;
    QRect status;
    QRect edit;
};
CatalogueRowGeometry catalogueRowGeometry(const QRect& rect, bool selectable);

// Draws the entries of the catalogue tab's list: each row as a card (a tick box when
// the row offers one, its name over its detail line, its mapping status and an edit
// button "Edit product"), the not-stocked group's header in orange, and the empty
// trailing entry. A press on the tick box selects or deselects the row, on the edit
// button asks to edit it, anywhere else on the card asks to open it; a press on the
// header flips the group.
class CatalogueRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kFooterHeight = 72;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void selectToggled(const QString& id, bool selected);
    void openRequested(const QString& id);
    void editRequested(const QString& id);
    void headerClicked();

private:
    // The card's rounded frame, drawn once per size and colour and then copied, as a
    // screen of rows is drawn on every step of a scroll; the small icons likewise.
    const QPixmap& card(const QSize& size, const QPalette& palette, qreal ratio) const;
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const CatalogueRowView& view) const;
    void paintStatus(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
        const ShopifyStatus& status) const;
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const CatalogueListModel& model) const;

    mutable QPixmap card_;
    mutable QString cardKey_;
    mutable ui::IconPixmaps icons_;
};

} // namespace ravelin::suppliers
