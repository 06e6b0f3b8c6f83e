#pragma once

#include "models/online_store/catalogue_updates.h"
#include "utils/lookup/product_detail_figures.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

// The product detail view's three writes to the online store, each patched into the
// local catalogue only once the store took it. Each gives the message to show, and
// fails with ravelin::Error ("Not connected to Shopify" without a connection, sending
// nothing).
namespace ravelin::lookup {

inline const QString kStockUpdatedMessage = QStringLiteral("Stock updated");
inline const QString kPriceUpdatedMessage = QStringLiteral("Price updated");
inline const QString kReorderLevelsUpdatedMessage = QStringLiteral("Reorder levels updated");

// The variant's absolute stock at a location. The level is set only while the store
// still holds the variant's own quantity the edit started from; a refusal names the
// figure the store holds when it is another.
struct StockEditRequest {
    QString variantId;
    QString inventoryItemId;
    QString locationId;
    qint64 quantity = 0;
    qint64 startedFrom = 0;
};
QCoro::Task<QString> saveVariantStock(state::ProviderContainer& container, StockEditRequest edit);

// The variant's selling and compare-at price (a compare-at of none clears it). A
// selling price that changed queues its shelf label.
struct PriceEditRequest {
    QString productId;
    QString productTitle;
    QString variantId;
    std::optional<QString> variantTitle;
    qint64 oldPricePence = 0;
    PriceEdit edit;
};
QCoro::Task<QString> saveVariantPrice(state::ProviderContainer& container, PriceEditRequest edit);

// The product's MinStock, MaxStockShop and its December value.
QCoro::Task<QString> saveReorderLevels(state::ProviderContainer& container, StockLevelUpdate levels);

} // namespace ravelin::lookup
