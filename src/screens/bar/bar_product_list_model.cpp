/*
 * Feeds products to a list view and paints each row's stock at its right end. setProducts swaps
 * the whole list, data() answers the view one row and role at a time, and the delegate set by
 * showStockBeside reads kStockRole for the number it draws. An invalid value for that role means
 * the row is painted as a plain title.
 */
#include "screens/bar/bar_product_list_model.h"

#include "services/bar/bar_tab_lines.h"

#include <QColor>
#include <QPainter>
#include <QStyledItemDelegate>

namespace ravelin::bar {

namespace {

class StockDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant stock = index.data(BarProductListModel::kStockRole);
        QStyleOptionViewItem title = option;
        QString stockText;
        QFont small = option.font;
        small.setPointSize(11);
        if (stock.isValid()) {
            stockText = QString::number(stock.toLongLong()) + QStringLiteral(" in stock");
            // The title's rect ends 12 px short of the stock text's width and the text sits 8 px
            // in from the edge, so 4 px stay clear between them.
            title.rect.setRight(option.rect.right() - QFontMetrics(small).horizontalAdvance(stockText) - 12);
        }
        QStyledItemDelegate::paint(painter, title, index);
        if (stockText.isEmpty())
            return;
        painter->save();
        painter->setFont(small);
        painter->setPen(stock.toLongLong() < 1 ? QColor(0xB7, 0x1C, 0x1C) : QColor(0x1B, 0x5E, 0x20));
        painter->drawText(option.rect.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, stockText);
        painter->restore();
    }
};

} // namespace

// A view does not own its delegate, so the delegate is parented to the view to be deleted with it.
void showStockBeside(QAbstractItemView* view) { view->setItemDelegate(new StockDelegate(view)); }

BarProductListModel::BarProductListModel(Titles titles, QObject* parent) : QAbstractListModel(parent), titles_(titles) {}

void BarProductListModel::setProducts(Catalogue products, std::optional<QString> locationId)
{
    // Products and location change inside one reset, so a view never pairs new rows with the old
    // location.
    beginResetModel();
    products_ = std::move(products);
    locationId_ = std::move(locationId);
    endResetModel();
}

int BarProductListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(products_.size());
}

QVariant BarProductListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= products_.size())
        return {};
    const ProductRecord& product = products_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return titles_ == Titles::WithoutBarName ? withoutBarName(product->title) : product->title;
    case kStockRole:
        if (const std::optional<qint64> stock = stockAt(*product, locationId_))
            return QVariant::fromValue(*stock);
        return {};
    case kProductRole:
        return QVariant::fromValue(product);
    default:
        return {};
    }
}

} // namespace ravelin::bar
