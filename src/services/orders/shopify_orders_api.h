#pragma once

#include "models/online_store/shopify_order.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin {

class ShopifyClient;

// Units of one asked variant that one order took from the location, at the order's
// creation time.
struct VariantSale {
    QString variantId;
    qint64 quantity = 0;
    QDateTime soldAt; // UTC

    bool operator==(const VariantSale&) const = default;
};

// The online store's orders: the paged order queries, the small order actions of the
// orders screen (tags, holds, pickup, moves) and the order-status link.
class ShopifyOrdersApi {
public:
    // Pages of orders are at most kOrdersPerPage; the lists inside an order are capped
    // by the queries (see shopify_orders_api.cpp).
    static constexpr int kOrdersPerPage = 250;
    // The store refuses a query whose requested cost is above 1,000 points: a page costs
    // 2, and each order 1 with its objects, a list inside it at its cap. The orders of a
    // page whose orders each ask for that cost.
    static constexpr int kMostQueryCost = 1000;
    static constexpr int ordersFitting(int orderCost) { return (kMostQueryCost - 2) / orderCost; }
    // What one order of getListOrders asks for (see shopify_orders_api.cpp).
    static constexpr int kListOrderCost = 33;

    explicit ShopifyOrdersApi(std::shared_ptr<ShopifyClient> client) : client_(std::move(client)) {}

    // The newest orders matching the store search text, page after page until at
    // least `limit` are gathered (pages of the limit held to 1..250, never cut back).
    QCoro::Task<QList<ShopifyOrder>> getOrders(int limit, std::optional<QString> query = {});
    // As getOrders, with only what the orders list shows and filters on (each marked
    // listOnly): the statuses, total, shipping name, tags, the first 3 fulfilment
    // orders' ids, statuses, locations, delivery methods and hold notes, and every
    // line's title, quantity, variant title and product type. 30 orders a page instead
    // of 2; an order of more than 5 lines has its other lines read after its page.
    QCoro::Task<QList<ShopifyOrder>> getListOrders(int limit, std::optional<QString> query = {});
    // One order whole, as getOrders reads it; fails when the store has no such order.
    QCoro::Task<ShopifyOrder> getOrder(QString orderId);
    // As getOrders, with only the id, name, time and, of each of the first 50 lines, its
    // title, quantity, variant id and SKU: what a tally of units sold needs, 9 orders a
    // page instead of 2. With keys, each order's keyedLines are made there as it is read.
    QCoro::Task<QList<ShopifyOrder>> getOrderLines(
        int limit, std::optional<QString> query = {}, std::shared_ptr<OrderLineKeys> keys = {});
    // The orders created after the moment (UTC, to the whole second), newest first, at
    // most `limit`: each with its status, total, first 30 lines, channel, shipping
    // name, fulfilment location and first 3 fulfilment orders with their location and
    // the variants of their first 10 lines.
    static constexpr int kOrdersSincePage = 50;
    QCoro::Task<QList<ShopifyOrder>> getOrdersSince(QDateTime since, int limit = kOrdersSincePage);
    // How many orders match the store search text (the store counts at most 10,000).
    QCoro::Task<int> countOrders(QString query);
    // Every order created on or after the day given (today's local date by the program's
    // clock), newest first, page after page (142 a page: what fits in one query's cost).
    QCoro::Task<QList<ShopifyOrder>> getTodaysSalesOrders(QDate today);
    // The sales of the asked variants from the location in every order created after
    // the moment, oldest first, one entry per order and variant (its lines summed): a
    // line counts when a fulfilment order at the location holds its variant, or always
    // in an order without fulfilment orders. No request is made for no variants.
    // (shopify_variant_sales.cpp)
    QCoro::Task<QList<VariantSale>> getVariantSalesSince(QStringList variantIds, QString locationId, QDateTime since);
    QCoro::Task<> addOrderTag(QString orderId, QString tag);
    QCoro::Task<> removeOrderTag(QString orderId, QString tag);
    // Holds the fulfilment order with the note and date as its reason, until released.
    QCoro::Task<> holdFulfillmentOrder(QString fulfillmentOrderId, std::optional<QString> note, QDate date);
    QCoro::Task<> releaseFulfillmentOrderHold(QString fulfillmentOrderId);
    // Marks whole fulfilment orders prepared for pickup; nothing is sent for none.
    QCoro::Task<> markReadyForPickup(QStringList fulfillmentOrderIds);
    QCoro::Task<> moveFulfillmentOrder(QString fulfillmentOrderId, QString newLocationId);
    // Fulfils each fulfilment order whole, in order, telling the customer or not; the
    // first refusal stops the run (fulfillFulfillmentOrders).
    QCoro::Task<> fulfillOrder(QStringList fulfillmentOrderIds, bool notifyCustomer);
    // The order's status page; none when the order or its link is absent.
    QCoro::Task<std::optional<QString>> fetchOrderStatusUrl(QString orderId);
    // "<note> — dd/MM/yyyy", or the date alone without a note.
    static QString holdReasonNotes(const std::optional<QString>& note, QDate date);
    // Every order matching the store search text, newest first, with only what a sales
    // report reads: the id, name, creation time, fulfilment status, refunded amount,
    // tags, channel, delivery method, whether it has a shipping address, and its lines
    // (title, quantity, SKU, variant title, gift card, the unit price sold at, the
    // variant's id and price, the product type, the discounts). The first 10 lines come
    // with the order, 10 orders a page; a longer order's other lines follow in pages of
    // their own.
    QCoro::Task<QList<ShopifyOrder>> getSalesReportOrders(QString query);

private:
    // The order pages of the document, each of the limit held to 1..250 and to the
    // orders that fit in one query's cost (pageFits); under a limit of 250 at most, the
    // last page asks only for the orders still wanted. Each order read is also given to
    // onNode, when there is one, with its place in the list and its node.
    QCoro::Task<QList<ShopifyOrder>> paginateOrders(QString document, int pageFits, int limit, std::optional<QString> query,
        std::function<void(ShopifyOrder&, qsizetype, const QJsonObject&)> onNode = {});
    // As paginateOrders over a document whose orders end their first lines with their
    // page information; an order whose lines go on has the rest read after the pages,
    // linesPerPage at a time by linesDocument (order id, first, after).
    QCoro::Task<QList<ShopifyOrder>> paginateWithLines(QString document, int pageFits, int limit,
        std::optional<QString> query, QString linesDocument, int linesPerPage);
    // The lines of the order after the cursor, page after page.
    QCoro::Task<QList<OrderLineItem>> orderLinesAfter(QString orderId, QJsonValue cursor, QString document, int perPage);

    std::shared_ptr<ShopifyClient> client_;
};

} // namespace ravelin
