#pragma once

#include "screens/suppliers/supplier_card_layout.h"
#include "widgets/icon_pixmaps.h"

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

#include <optional>

namespace ravelin::suppliers {

// Draws the suppliers screen's cards (`SupplierCardModel`) as `layoutSupplierCard` lays
// them out at the list's width. A card's layout is kept while its view and the width
// stay the same, so a change of one supplier's figures lays out that card alone. A
// press on the bin asks to delete the supplier, on an unpaid invoice's row to open that
// invoice, anywhere else on the card to open the supplier.
class SupplierCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Space around each card within its list row.
    static constexpr int kMargin = 4;

    using QStyledItemDelegate::QStyledItemDelegate;

    const SupplierCardLayout& layoutFor(const SupplierCardView& view, int width, const QFont& font) const;
    // The card's rectangle within a list row's.
    static QRect cardRect(const QRect& row) { return row.adjusted(kMargin, kMargin, -kMargin, -kMargin); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void openRequested(const QString& supplierId);
    void deleteRequested(const QString& supplierId);
    void invoiceRequested(const QString& invoiceId);

private:
    struct Laid {
        SupplierCardView view;
        SupplierCardLayout layout;
    };

    void paintItem(QPainter* painter, const QStyleOptionViewItem& option, const CardItem& item, const CardFonts& fonts) const;

    mutable QHash<QString, Laid> laid_;
    mutable int laidWidth_ = -1;
    mutable QFont laidFont_;
    mutable std::optional<CardFonts> fonts_;
    mutable ui::IconPixmaps icons_;
};

} // namespace ravelin::suppliers
