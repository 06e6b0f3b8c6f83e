#pragma once

#include "utils/stock/inventory_rows.h"

#include <QAbstractListModel>
#include <QFont>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace ravelin::finance_stock {

// The shown products of the inventory analytics: those passing the search, in the
// chosen order. The texts of a row are made when it is painted.
class InventoryProductModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { FiguresRole = Qt::UserRole + 1, VendorRole, BadgeRole };

    explicit InventoryProductModel(QObject* parent = nullptr);

    // New analytics: the index is rebuilt and the rows shown again.
    void setAnalytics(const InventoryAnalyticsState& analytics);
    void setSort(InventorySort sort);
    void setSearch(const QString& search);

    const ProductAnalytics& productAt(int row) const { return index_.products()[rows_[row]]; }
    bool velocityLoaded() const { return velocityLoaded_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void showRows();

    InventoryRowIndex index_;
    QList<int> rows_;
    InventorySort sort_ = InventorySort::value;
    QString search_;
    bool anyCost_ = false;
    bool velocityLoaded_ = false;
};

// Paints a product row: the title in bold on at most two lines, the vendor muted, the
// figures, then the velocity badge (once loaded) and a chevron.
class InventoryProductDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 76;

    explicit InventoryProductDelegate(const InventoryProductModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const InventoryProductModel* model_;
    QPixmap chevron_; // drawn once, not at every row
};

// The velocity badge's tint: good, info, warning, neutral.
QColor velocityBadgeColour(VelocityCategory velocity);

} // namespace ravelin::finance_stock
