#pragma once

#include "models/online_store/catalogue.h"
#include "services/pos/till_search_index.h"
#include "utils/position_iterator.h"

#include <QAbstractListModel>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin::pos {

// "£12.00", or "£10.00 – £14.50" when the variants' prices differ; an unreadable price
// counts 0 and a product without variants shows "£0.00".
QString tillPriceLine(const ShopifyProduct& product);

// A variant's price in pounds, 0 when it does not read.
double tillVariantPrice(const ProductVariant& variant);

// The products a search found: rows of its index's catalogue, in order. The index's
// records and stock counts are read in place, so a result of the whole catalogue
// costs a list of row numbers, not a copy of every record.
class ProductRows {
public:
    using const_iterator = PositionIterator<ProductRows, ProductRecord>;

    ProductRows() = default;
    ProductRows(std::shared_ptr<const TillSearchIndex> index, std::vector<int> rows)
        : index_(std::move(index)), rows_(std::move(rows))
    {
    }

    qsizetype size() const { return qsizetype(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    const ProductRecord& at(qsizetype i) const { return index_->products()[rows_[size_t(i)]]; }
    const ProductRecord& first() const { return at(0); }
    std::optional<qint64> stockCount(qsizetype i) const { return index_->stockCount(rows_[size_t(i)]); }
    // Whether `other` lists the same catalogue rows in the same order (its records and
    // stock may differ, as after a change patched the index).
    bool sameRowsAs(const ProductRows& other) const { return rows_ == other.rows_; }
    // Whether row i shows the same record with the same stock in `other`.
    bool sameAt(qsizetype i, const ProductRows& other) const
    {
        return at(i) == other.at(i) && stockCount(i) == other.stockCount(i);
    }
    // The index the rows are of.
    const TillSearchIndex* index() const { return index_.get(); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::shared_ptr<const TillSearchIndex> index_;
    std::vector<int> rows_;
};

// The rows of the till's product list: the products a search found, in their order,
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

    // The rows a reset replaces are let go through the releaser.
    explicit ProductListModel(std::shared_ptr<platform::ValueReleaser> releaser, QObject* parent = nullptr);

    // Rows that are the same as those shown, of a patched index, redraw only where a
    // record or its stock changed; any other rows reset the list.
    void setProducts(ProductRows products);
    const ProductRows& products() const { return products_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<platform::ValueReleaser> releaser_;
    ProductRows products_;
};

} // namespace ravelin::pos
