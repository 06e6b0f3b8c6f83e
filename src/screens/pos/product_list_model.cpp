#include "screens/pos/product_list_model.h"

#include "models/online_store/shopify_order.h"
#include "platform/value_releaser.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <algorithm>

namespace ravelin::pos {

namespace {

QString pounds(double amount) { return money::pounds(pence::fromPounds(amount)); }

} // namespace

double tillVariantPrice(const ProductVariant& variant) { return poundsOf(variant.price); }

QString tillPriceLine(const ShopifyProduct& product)
{
    if (product.variants.isEmpty())
        return pounds(0);
    double lowest = tillVariantPrice(product.variants.first());
    double highest = lowest;
    for (const ProductVariant& variant : product.variants) {
        lowest = std::min(lowest, tillVariantPrice(variant));
        highest = std::max(highest, tillVariantPrice(variant));
    }
    if (product.variants.size() < 2 || lowest == highest)
        return pounds(lowest);
    return pounds(lowest) + QStringLiteral(" – ") + pounds(highest);
}

ProductListModel::ProductListModel(std::shared_ptr<platform::ValueReleaser> releaser, QObject* parent)
    : QAbstractListModel(parent), releaser_(std::move(releaser))
{
}

void ProductListModel::setProducts(ProductRows products)
{
    if (!products_.sameRowsAs(products)) {
        // The list's rows are all one height, so the view lays out and draws only what
        // is on screen.
        beginResetModel();
        std::swap(products_, products);
        endResetModel();
        releaser_->release(std::move(products));
        return;
    }
    std::vector<int> changed;
    for (qsizetype row = 0; row < products.size(); ++row) {
        if (!products_.sameAt(row, products))
            changed.push_back(int(row));
    }
    std::swap(products_, products);
    releaser_->release(std::move(products));
    for (const int row : changed)
        emit dataChanged(index(row), index(row));
}

int ProductListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(products_.size());
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= products_.size())
        return {};
    const ShopifyProduct& product = *products_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return product.title;
    case PriceLineRole:
        return tillPriceLine(product);
    case StockTextRole: {
        const std::optional<qint64> count = products_.stockCount(index.row());
        if (!count)
            return QString();
        return *count > 0 ? QString::number(*count) + QStringLiteral(" available") : QStringLiteral("Not stocked");
    }
    case NotStockedRole: {
        const std::optional<qint64> count = products_.stockCount(index.row());
        return count && *count <= 0;
    }
    case ChevronRole:
        return product.variants.size() >= 2
            && std::any_of(product.variants.begin(), product.variants.end(),
                [](const ProductVariant& v) { return v.title != ProductVariant::kDefaultTitle; });
    case ImageUrlRole:
        return product.imageUrl.value_or(QString());
    default:
        return {};
    }
}

} // namespace ravelin::pos
