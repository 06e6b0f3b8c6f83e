#pragma once

#include "models/online_store/catalogue.h"
#include "models/online_store/catalogue_updates.h"
#include "models/sales/daily_channel_sales.h"
#include "models/online_store/draft_order.h"
#include "models/pos/gift_card_info.h"
#include "models/online_store/inventory_change.h"
#include "models/sales/sales_aggregates.h"
#include "models/orders/shopify_customer.h"
#include "models/online_store/shopify_location.h"
#include "models/online_store/shopify_payout.h"
#include "models/online_store/shopify_order.h"
#include "models/online_store/shopify_product.h"
#include "models/online_store/supplier_mapping_entry.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace ravelin {

// Waits the given time; tests and the benchmark give their own to run on a scaled or
// recorded clock.
using SleepFunction = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

// How the client reaches the store. The defaults are the application's: HTTPS to the
// configured domain, a network manager of the client's own, real time.
struct ShopifyTransport {
    // Replaces "https://<store domain>" (a loopback stand-in in tests, or the
    // deployment's local store).
    QUrl baseUrl;
    QNetworkAccessManager* network = nullptr;
    SleepFunction sleep;
    int idleTimeoutMs = 60'000;
    int totalTimeoutMs = 60'000;
};

// The optional named arguments of createProduct.
struct NewProductExtras {
    std::optional<QString> descriptionHtml;
    std::optional<QString> sku;
    std::optional<QStringList> tags;
    std::optional<QString> templateSuffix;
};

// The optional named arguments of createBarTab.
struct NewBarTabOptions {
    qint64 appliedDiscountPence = 0;
    std::optional<QString> appliedDiscountTitle;
    std::optional<QString> customerId;
    std::optional<QString> email;
    std::optional<QString> staffId;
    std::optional<QString> staffName;
    QStringList tags{QStringLiteral("bar-tab")};
};

// The order a draft order became when it was completed.
struct CompletedOrder {
    QString id;
    QString name;

    bool operator==(const CompletedOrder&) const = default;
};

// The one client of the online store's Admin API: GraphQL and REST over HTTPS with
// the access token, the query-budget wait, the retries and the error mapping every
// operation shares, and the operations themselves. Store-side failures raise
// ShopifyException; failures without an answer raise the platform's errors.
class ShopifyService {
public:
    static inline const QString kApiVersion = QStringLiteral("2026-04");
    // The catalogue pages, each within the store's single-query maximum of 1,000
    // points: products with their first variants, then the further variants of a
    // product that has more (see getProducts).
    static constexpr int kProductsPerPage = 7;
    static constexpr int kVariantsPerProduct = 5;
    static constexpr int kVariantsPerFollowUpPage = 40;
    static constexpr int kLevelsPerVariant = 6;
    // A listing that goes on longer is taken for a store that never ends it.
    static constexpr int kMaxCataloguePages = 100'000;

    ShopifyService(QString storeUrl, QString accessToken, QString apiVersion = kApiVersion,
        ShopifyTransport transport = {});
    ~ShopifyService();
    ShopifyService(const ShopifyService&) = delete;
    ShopifyService& operator=(const ShopifyService&) = delete;

    const QString& storeUrl() const { return storeUrl_; }
    const QString& apiVersion() const { return apiVersion_; }
    QUrl endpoint() const;
    QUrl restUrl(const QString& path, const QList<QPair<QString, QString>>& query = {}) const;

    // --- Transport shared by every operation ---
    // The whole reply; raises only on the HTTP status.
    QCoro::Task<QJsonObject> postGraphql(QString document, std::optional<QJsonObject> variables = {});
    // The whole reply; raises when it carries `errors`, whatever else it carries.
    QCoro::Task<QJsonObject> graphqlRaw(QString document, std::optional<QJsonObject> variables = {});
    // The reply's `data` object.
    QCoro::Task<QJsonObject> graphql(QString document, std::optional<QJsonObject> variables = {});
    // `data` after the budget wait; throttled replies are retried after 1, 2 and 4 s.
    QCoro::Task<QJsonObject> graphqlWithThrottleRetry(QString document, QJsonObject variables);
    // The whole reply, throttled replies retried after 2, 4 and 8 s, no budget wait.
    QCoro::Task<QJsonObject> graphqlRawWithRetry(QString document, QJsonObject variables);
    // Waits when the reply shows the budget too low for another query of its cost.
    QCoro::Task<> respectThrottle(QJsonObject reply);
    // The wait respectThrottle makes for a reply, in milliseconds (0: none), at most
    // kLongestThrottleWaitMs.
    static qint64 throttleWaitMs(const QJsonObject& reply);
    static constexpr qint64 kLongestThrottleWaitMs = 60'000;
    // How long the budget the reply reports takes to hold the reply's requested cost
    // again, in milliseconds (0: it does, or the reply says nothing of it), so that a
    // query of the same shape is not throttled; at most kLongestThrottleWaitMs.
    static qint64 budgetRefillMs(const QJsonObject& reply);
    // A REST read: the JSON object, an empty one for 404.
    QCoro::Task<QJsonObject> restGet(QString path, QList<QPair<QString, QString>> query = {});
    // Raises "<prefix>: <messages joined by "; ">" when the list is not empty.
    static void checkUserErrors(const QJsonValue& userErrors, const QString& prefix);
    // The directive that carries a fresh idempotency key, placed after a mutation
    // field's arguments.
    static QString idempotencyDirective();
    // The step most writes share: send, take the payload under the field, check its
    // user errors with the prefix, hand it back.
    QCoro::Task<QJsonObject> mutate(QString document, QJsonObject variables, QString field, QString prefix);

    // --- Connection ---
    QCoro::Task<QString> testConnection();
    QCoro::Task<QString> getShopAddress();

    // --- Catalogue ---
    // The whole catalogue (active and draft products) with every variant; after each
    // page the progress callback sees every product gathered so far (not a copy). A
    // listing that repeats a cursor or runs past kMaxCataloguePages fails.
    QCoro::Task<Catalogue> getProducts(std::function<void(const Catalogue&)> progress = {});

    // --- Product, price, cost and metafield writes ---
    QCoro::Task<> updateVariantPrices(QList<PriceUpdate> updates);
    QCoro::Task<> updateInventoryItemCost(QString inventoryItemId, double cost);
    QCoro::Task<> saveMaxStockLevels(QList<StockLevelUpdate> updates);
    QCoro::Task<> saveMinStockForProduct(QString productId, qint64 minStock);
    QCoro::Task<> saveSupplierMappings(QList<QPair<QString, QList<SupplierMappingEntry>>> byProduct);
    QCoro::Task<ShopifyProduct> createProduct(std::optional<double> cost, QStringList locationIds,
        std::optional<double> price, QString productType, QString status, QString title,
        std::optional<QString> unitSize, QString vendor, NewProductExtras extras = {});
    QCoro::Task<QMap<QString, QString>> getPublications();
    QCoro::Task<> publishProduct(QString productId, QStringList publicationIds);
    QCoro::Task<> deleteProduct(QString productId);

    // --- Inventory and locations ---
    QCoro::Task<> adjustInventoryDeltas(QList<StockDelta> deltas, QString reason, QString reference);
    QCoro::Task<> moveInventory(QList<InventoryMove> moves, QString reference);
    QCoro::Task<> setInventoryLevels(QList<StockLevelToSet> levels);
    QCoro::Task<std::optional<QString>> activateInventoryAtLocation(QString inventoryItemId, QString locationId);
    QCoro::Task<> deactivateInventoryLevel(QString inventoryLevelId);
    QCoro::Task<> restrictInventoryToLocation(QString inventoryItemId, QString keepLocationId);
    QCoro::Task<VariantLocationStock> getVariantLocationStock(QString variantId);
    QCoro::Task<QMap<QString, qint64>> getVariantStockAtLocation(QStringList variantIds, QString locationId);
    QCoro::Task<std::optional<QString>> getInventoryLevelId(QString inventoryItemId, QString locationId);
    QCoro::Task<QMap<QString, QString>> getVariantInventoryItemIds(QStringList variantIds);
    QCoro::Task<QList<ShopifyLocation>> getLocations();

    // --- Card-payment payouts (REST; only the first page of each list is read) ---
    static constexpr int kPayoutPageSize = 250;
    // The latest payouts, in the store's order; none when the store answers 404.
    QCoro::Task<QList<ShopifyPayout>> fetchPayouts();
    // The charges and refunds of one payout, in the store's order.
    QCoro::Task<QList<ShopifyPayoutTransaction>> fetchPayoutTransactions(QString payoutId);

    // --- Draft orders, sale completion and fulfilment ---
    // No mutation here takes an idempotency key: the store documents none for draft
    // orders or fulfilment in this API version (and refuses the directive).
    QCoro::Task<DraftOrder> createBarTab(QString tabName, QList<DraftOrderLineItem> lines, NewBarTabOptions options = {});
    // Replaces every line of the draft order.
    QCoro::Task<DraftOrder> updateBarTabItems(QString draftOrderId, QList<DraftOrderLineItem> lines);
    // Replaces the custom attributes with the one "tab_name".
    QCoro::Task<DraftOrder> renameBarTab(QString draftOrderId, QString newName);
    // The draft order as the store holds it now, with its first 100 lines; none when
    // the store has no draft order of that id.
    QCoro::Task<std::optional<DraftOrder>> getBarTab(QString draftOrderId);
    // The first 50 open draft orders tagged "bar-tab".
    QCoro::Task<QList<DraftOrder>> getOpenBarTabs();
    QCoro::Task<> deleteBarTab(QString draftOrderId);
    // Closes the draft order at a 100 % discount and fulfils it at the location (no
    // location, or an empty one: where the store put it); gives the order's name. A
    // failure after the completion raises UnfulfilledOrderException.
    QCoro::Task<QString> finaliseBarTab(
        QString draftOrderId, std::optional<QString> locationId = {}, QList<DraftOrderLineItem> lineItems = {});
    // Completes the draft order as paid and fulfils it from each line's source
    // location (the default location for a line without one). A failure after the
    // completion raises UnfulfilledOrderException, naming the order, which stays paid.
    QCoro::Task<CompletedOrder> completeDraftOrderWithPayment(
        QString draftOrderId, QString defaultLocationId, QList<DraftOrderLineItem> lines);
    // The steps of completeDraftOrderWithPayment, for a caller that resumes a sale: the
    // completion alone, and the fulfilment of a completed order. A fulfilment failure
    // raises UnfulfilledOrderException, which carries the order.
    QCoro::Task<CompletedOrder> completeDraftOrderAsPaid(QString draftOrderId);
    QCoro::Task<> fulfillOrderFromSourceLocations(CompletedOrder order, QString defaultLocationId, QList<DraftOrderLineItem> lines);
    // Fulfils every open fulfilment order of the order at the location, moved there
    // first unless the location is empty.
    QCoro::Task<> fulfillOrderAtLocation(CompletedOrder order, QString locationId);
    // The order a draft order was completed as; none while it is not completed (or
    // the store does not know it).
    QCoro::Task<std::optional<CompletedOrder>> draftOrderCompletion(QString draftOrderId);
    // Fulfils each fulfilment order whole, in order; the first refusal stops the run.
    QCoro::Task<> fulfillOrder(QStringList fulfillmentOrderIds, bool notifyCustomer);

    // --- Orders ---
    // Pages of orders are at most kOrdersPerPage; the lists inside an order are capped
    // by the queries (see shopify_service_orders.cpp).
    static constexpr int kOrdersPerPage = 250;
    static constexpr int kOrdersSinceLimit = 50;
    static constexpr int kTodaysSalesLimit = 250;
    // The newest orders matching the store search text, page after page until at
    // least `limit` are gathered (pages of the limit held to 1..250, never cut back).
    QCoro::Task<QList<ShopifyOrder>> getOrders(int limit, std::optional<QString> query = {});
    // At most the 50 newest orders created after the moment.
    QCoro::Task<QList<ShopifyOrder>> getOrdersSince(QDateTime since);
    // At most the 250 newest orders of today's local date.
    QCoro::Task<QList<ShopifyOrder>> getTodaysSalesOrders();
    // Quantity sold per asked variant since the moment from the location (orders that
    // say nothing of their locations count wherever they ship from).
    QCoro::Task<QMap<QString, qint64>> getVariantSalesSince(QStringList variantIds, QString locationId, QDateTime since);
    QCoro::Task<> addOrderTag(QString orderId, QString tag);
    QCoro::Task<> removeOrderTag(QString orderId, QString tag);
    // Holds the fulfilment order with the note and date as its reason, until released.
    QCoro::Task<> holdFulfillmentOrder(QString fulfillmentOrderId, std::optional<QString> note, QDate date);
    QCoro::Task<> releaseFulfillmentOrderHold(QString fulfillmentOrderId);
    // Marks whole fulfilment orders prepared for pickup; nothing is sent for none.
    QCoro::Task<> markReadyForPickup(QStringList fulfillmentOrderIds);
    QCoro::Task<> moveFulfillmentOrder(QString fulfillmentOrderId, QString newLocationId);
    // The order's status page; none when the order or its link is absent.
    QCoro::Task<std::optional<QString>> fetchOrderStatusUrl(QString orderId);
    // "<note> — dd/MM/yyyy", or the date alone without a note.
    static QString holdReasonNotes(const std::optional<QString>& note, QDate date);
    // --- Customers ---
    // Every customer of the store in the store's order, 200 a page, waiting on the
    // budget between pages. An unreadable customer node fails the whole list.
    QCoro::Task<QList<ShopifyCustomer>> getCustomers();
    // Sends only the fields given. Fails with "Could not create customer: …" when the
    // store refuses, and "Customer was not created." when it answers with none.
    QCoro::Task<ShopifyCustomer> createCustomer(NewCustomer customer);
    // Fails with the store's messages joined by ", ", or "Unexpected response from
    // Shopify" when the answer has no result (general failures, not ShopifyException).
    QCoro::Task<> deleteCustomer(QString customerId);

    // --- Sales aggregation ---
    // The date ranges are read in calendar-month windows from the first of the start
    // date's month; each order counts on the local day of its creation (keys are local
    // midnights), so the maps can hold days before the start date and the day after
    // the end date. Cancelled and refunded orders count at their full total.
    QCoro::Task<QMap<QDateTime, double>> fetchDailySalesByDate(QDate start, QDate end);
    QCoro::Task<QMap<QDateTime, DailyChannelSales>> fetchDailySalesByChannel(QDate start, QDate end, CostLookup cost);
    // Orders whose total is not 0, in window order and oldest first within a window.
    QCoro::Task<QList<HourlySale>> fetchSalesForHourly(QDate start, QDate end);
    // Units of each variant on paid orders created after the moment.
    QCoro::Task<QMap<QString, qint64>> fetchVariantVelocity(QDateTime since);
    // The local day of the store's oldest order; none when it has none.
    QCoro::Task<std::optional<QDateTime>> fetchFirstOrderDate();
    // The search texts of the monthly windows from the start date's month to the end date.
    static QStringList salesWindows(QDate start, QDate end);

    // --- Gift cards (shopify_service_gift_cards.cpp) ---
    // Issues a card of the value; it is registered to the customer when the id is a
    // store customer's global id. Fails with GiftCardMaybeIssuedException when the
    // store answered with gift-card errors and no card (it may exist all the same).
    QCoro::Task<IssuedGiftCard> issueGiftCard(std::optional<QString> customerId, QString note, qint64 valuePence);
    // Takes the amount off the card; gives its new balance in pounds (0 when the store
    // gives none).
    QCoro::Task<double> debitGiftCard(QString giftCardId, QString note, double amountPounds);
    // The enabled cards with a balance whose code is the one typed: its letters and
    // digits are searched whole, and only cards ending in its last four characters
    // are kept, so the characters printed in the clear on a card never find it alone.
    // Text that cannot be a whole code sends nothing and finds nothing.
    QCoro::Task<QList<GiftCardInfo>> searchGiftCardsByCode(QString typedCode);
    // What the enabled cards still hold, in pounds.
    QCoro::Task<double> outstandingGiftCardBalance();

    // Helpers of the writes, exposed for their callers and tests.
    static std::optional<double> weightKgFromUnitSize(const std::optional<QString>& unitSize);
    // The exact value rounded to the given decimals, ties up ("24.50", "12.5000").
    static QString decimalText(double value, int decimals);
    // The reference percent-encoded byte by byte, keeping A–Z a–z 0–9 - _ . ! ~ * ' ( ).
    static QString encodeUriComponent(const QString& text);

private:
    QCoro::Task<> sleep(std::chrono::milliseconds duration);
    // A catalogue request's data, throttled answers retried after 2, 4, 6 and 8 s. It
    // first waits budgetWaitMs, then sets it from the reply's throttle status for the
    // next request of the download.
    QCoro::Task<QJsonObject> cataloguePage(QString document, QJsonObject variables, qint64& budgetWaitMs);
    // The product node with every variant, fetched page by page past the first.
    QCoro::Task<QJsonObject> withAllVariants(QJsonObject product, qint64& budgetWaitMs);
    // The reply's data; fails when it has none.
    static QJsonObject replyData(const QJsonObject& reply);
    QCoro::Task<QMap<QString, qint64>> startingQuantities(const QList<StockDelta>& deltas);
    // The order pages of the document, each of the limit held to 1..250 and to the
    // orders that fit in one query's cost (pageFits).
    QCoro::Task<QList<ShopifyOrder>> paginateOrders(QString document, int pageFits, int limit, std::optional<QString> query);
    QNetworkAccessManager& network();

    QString storeUrl_;
    QString accessToken_;
    QString apiVersion_;
    ShopifyTransport transport_;
    std::unique_ptr<QNetworkAccessManager> ownNetwork_;
};

} // namespace ravelin
