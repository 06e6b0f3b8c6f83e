#pragma once

#include "models/catalogue.h"

#include <QAbstractListModel>
#include <QString>

#include <optional>
#include <vector>

namespace ravelin::pos {

// "£12.00", or "£10.00 – £14.50" when the variants' prices differ; an unreadable price
// counts 0 and a product without variants shows "£0.00".
QString tillPriceLine(const ShopifyProduct& product);

// A variant's price in pounds, 0 when it does not read.
double tillVariantPrice(const ProductVariant& variant);

// The rows of the till's product list: the products it is given, in their order,
// each with the texts its row shows. Only the rows on screen are ever asked for.
class ProductListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PriceLineRole = Qt::UserRole + 1,
        // The stock text ("3 available", "Not stocked"), empty when the count is unknown.
        StockTextRole,
        // Whether the stock count is 0 or less (drawn in the error colour).
        NotStockedRole,
        // A product with at least two variants, one of them titled: a chevron.
        ChevronRole,
        ImageUrlRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // The rows with their stock counts (none where unknown), in order.
    void setProducts(Catalogue products, std::vector<std::optional<qint64>> stock);
    const Catalogue& products() const { return products_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Catalogue products_;
    std::vector<std::optional<qint64>> stock_;
};

} // namespace ravelin::pos
