#pragma once

#include "models/online_store/catalogue.h"
#include "models/online_store/catalogue_updates.h"
#include "models/online_store/shopify_product.h"
#include "models/online_store/supplier_mapping_entry.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin {

class ShopifyClient;

// The optional named arguments of createProduct.
struct NewProductExtras {
    std::optional<QString> descriptionHtml;
    std::optional<QString> sku;
    std::optional<QStringList> tags;
    std::optional<QString> templateSuffix;
};

// The catalogue of the online store: the whole download, and the writes of products,
// prices, costs, stock metafields and publications.
class ShopifyCatalogueApi {
public:
    // The catalogue pages, each within the store's single-query maximum of 1,000
    // points: products with their first variants, then the further variants of a
    // product that has more (see getProducts).
    static constexpr int kProductsPerPage = 7;
    static constexpr int kVariantsPerProduct = 5;
    static constexpr int kVariantsPerFollowUpPage = 40;
    static constexpr int kLevelsPerVariant = 6;
    // A listing that goes on longer is taken for a store that never ends it.
    static constexpr int kMaxCataloguePages = 100'000;
    // The most metafields one write sets; the most products one backup read asks for.
    static constexpr int kMetafieldsPerRequest = 25;
    static constexpr int kMappingReadsPerRequest = 50;

    explicit ShopifyCatalogueApi(std::shared_ptr<ShopifyClient> client) : client_(std::move(client)) {}

    // The whole catalogue (active and draft products) with every variant; after each
    // page the progress callback sees every product gathered so far (not a copy). A
    // listing that repeats a cursor or runs past kMaxCataloguePages fails.
    QCoro::Task<Catalogue> getProducts(std::function<void(const Catalogue&)> progress = {});

    // The prices the store holds now for each variant it still has, by variant id,
    // asked 30 ids at a time.
    static constexpr int kVariantPricesPerRequest = 30;
    QCoro::Task<QMap<QString, VariantPrices>> getVariantPrices(QStringList variantIds);
    // The unit cost (pounds) the store holds now for each variant it still has, by
    // variant id, none for a variant without one; asked as getVariantPrices asks.
    QCoro::Task<QMap<QString, std::optional<double>>> getVariantCosts(QStringList variantIds);

    // --- Product, price, cost and metafield writes (shopify_product_writes.cpp) ---
    // One request a product, in the order of their first updates; the first refusal
    // stops the rest.
    QCoro::Task<> updateVariantPrices(QList<PriceUpdate> updates);
    // The same updates for writes of many products at once (an invoice's prices and
    // their rollback): kPriceProductsPerRequest products a request, each under its own
    // alias; a refusal of any fails after its request, with every refused product's
    // message, and leaves the later requests unsent. A throttled answer (nothing done) is
    // sent again after 1, 2 and 4 s.
    static constexpr int kPriceProductsPerRequest = 25;
    QCoro::Task<> updateManyVariantPrices(QList<PriceUpdate> updates);
    QCoro::Task<> updateInventoryItemCost(QString inventoryItemId, double cost);
    // Sets the unit costs in order, kCostsPerRequest items a request (250 points of the
    // store's budget); a refusal of any item fails after its request, with every refused
    // item's message, and leaves the later requests unsent. A throttled answer (nothing
    // done) is sent again after 1, 2 and 4 s.
    static constexpr int kCostsPerRequest = 25;
    QCoro::Task<> updateInventoryItemCosts(QList<UnitCostChange> costs);
    QCoro::Task<> saveMaxStockLevels(QList<StockLevelUpdate> updates);
    QCoro::Task<> saveMinStockForProduct(QString productId, qint64 minStock);
    // Sets each product's mapping backup, kMetafieldsPerRequest products a request, in
    // order; a request refused stops the rest. A throttled answer (nothing done) is sent
    // again after 1, 2 and 4 s.
    QCoro::Task<> saveSupplierMappings(QList<QPair<QString, QList<SupplierMappingEntry>>> byProduct);
    // The mapping backup each product holds now, by product id (a product without one
    // holds none; a product the store no longer has is left out).
    QCoro::Task<QHash<QString, QList<SupplierMappingEntry>>> getSupplierMappings(QStringList productIds);
    // Creates the product, then sets its first variant's price, tracks its item with the
    // cost and stocks it at the locations. Given the product made before (an attempt whose
    // answer was lost), only those later writes are made, each of them harmless twice.
    QCoro::Task<ShopifyProduct> createProduct(std::optional<double> cost, QStringList locationIds,
        std::optional<double> price, QString productType, QString status, QString title,
        std::optional<QString> unitSize, QString vendor, NewProductExtras extras = {},
        std::optional<ShopifyProduct> madeBefore = std::nullopt);
    // The store's products of exactly this title (up to 10), each with its first variant
    // (the store's title search matches words, so each result's title is compared whole
    // here): what was there before a creation, and then the one it made when its answer
    // was lost.
    QCoro::Task<QList<ShopifyProduct>> productsTitled(QString title);
    QCoro::Task<QMap<QString, QString>> getPublications();
    QCoro::Task<> publishProduct(QString productId, QStringList publicationIds);
    QCoro::Task<> deleteProduct(QString productId);

    static std::optional<double> weightKgFromUnitSize(const std::optional<QString>& unitSize);

private:
    // A catalogue request's data, throttled answers retried after 2, 4, 6 and 8 s. It
    // first waits budgetWaitMs, then sets it from the reply's throttle status for the
    // next request of the download.
    QCoro::Task<QJsonObject> cataloguePage(QString document, QJsonObject variables, qint64& budgetWaitMs);
    // The product node with every variant, fetched page by page past the first.
    QCoro::Task<QJsonObject> withAllVariants(QJsonObject product, qint64& budgetWaitMs);

    std::shared_ptr<ShopifyClient> client_;
};

} // namespace ravelin
