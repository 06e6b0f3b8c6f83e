#pragma once

#include <chrono>

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin::fakes {

// What the fake online store holds: the shop, its locations, products with their
// variants, inventory items and levels, and publications. The fake store seeds it and
// the GraphQL resolver reads and changes it.
class FakeShopifyData {
public:
    struct Level {
        QString id;
        qint64 available = 0;
        qint64 onHand = 0;
        qint64 committed = 0;
        bool active = true;
    };
    struct Item {
        QString id;
        bool tracked = true;
        std::optional<QString> cost;
        QString sku;
        std::optional<double> weightKg;
        QMap<QString, Level> levels; // by location id, in id order
        QStringList levelOrder; // location ids in the order the item was stocked
    };
    struct Variant {
        QString id;
        QString title = QStringLiteral("Default Title");
        QString sku;
        QString price = QStringLiteral("0.00");
        std::optional<QString> compareAtPrice;
        QString barcode;
        QString itemId;
        // When the variant last changed, ISO-8601 UTC to the second, as the store stamps it.
        QString updatedAt;
    };
    struct Metafield {
        QString type;
        QString value;
    };
    struct Product {
        QString id;
        QString title;
        QString vendor;
        QString productType;
        QString status = QStringLiteral("ACTIVE");
        QStringList tags;
        QString descriptionHtml;
        QString imageUrl;
        QString templateSuffix;
        QMap<QString, Metafield> metafields; // "namespace.key"
        QList<QString> variantIds;
        QStringList publicationIds;
    };
    struct Location {
        QString id;
        QString name;
        bool isActive = true;
        QString city;
        QString countryCode = QStringLiteral("GB");
    };
    struct Publication {
        QString id;
        QString name;
    };
    // A draft order and its lines as the store keeps them.
    struct DraftOrderLine {
        QString id;
        QString title;
        qint64 quantity = 1;
        QString variantId; // empty for a custom line
        QString price = QStringLiteral("0.00");
        bool requiresShipping = true;
    };
    struct AppliedDiscount {
        double value = 0;
        QString valueType; // FIXED_AMOUNT or PERCENTAGE
        QString title;
    };
    struct DraftOrder {
        QString id;
        QString name;
        QString status = QStringLiteral("OPEN"); // OPEN, COMPLETED
        QStringList tags;
        QList<QPair<QString, QString>> customAttributes;
        QList<DraftOrderLine> lines;
        QString customerId;
        QString email;
        std::optional<AppliedDiscount> appliedDiscount;
        QString orderId; // once completed
    };
    // An order, its lines, and the fulfilment orders that say from where each line
    // ships: one per location, moved or split by fulfillmentOrderMove.
    struct OrderLine {
        QString id;
        QString title;
        QString variantId;
        qint64 quantity = 1;
        QString price = QStringLiteral("0.00");
        QString variantTitle;
        bool isGiftCard = false;
        QStringList discounts; // the allocated amounts
        QString sku; // the line's own, answered when its variant has none or is gone
    };
    struct FulfillmentOrderLine {
        QString id;
        QString lineItemId;
        qint64 remainingQuantity = 0;
        qint64 totalQuantity = 0;
    };
    struct Hold {
        QString id;
        QString reason;
        QString reasonNotes;
    };
    struct FulfillmentOrder {
        QString id;
        QString orderId;
        QString locationId;
        QString status = QStringLiteral("OPEN"); // OPEN, IN_PROGRESS, ON_HOLD, CLOSED
        QList<FulfillmentOrderLine> lines;
        QString methodType = QStringLiteral("SHIPPING");
        QList<Hold> holds;
    };
    struct Fulfillment {
        QString id;
        QString locationId;
        QStringList fulfillmentOrderIds;
        bool notifyCustomer = false;
    };
    struct Order {
        QString id;
        QString name;
        QString financialStatus = QStringLiteral("PAID");
        QStringList tags;
        QList<QPair<QString, QString>> customAttributes;
        QString customerId;
        QString email;
        QString totalPrice = QStringLiteral("0.00");
        QList<OrderLine> lines;
        QStringList fulfillmentOrderIds;
        QList<Fulfillment> fulfillments;
        QString createdAt; // ISO-8601 UTC, "2026-03-01T09:30:00Z"
        // The status shown instead of the one the fulfilment orders give.
        std::optional<QString> displayFulfillmentStatus;
        QString totalRefunded = QStringLiteral("0.00");
        QString note;
        bool closed = false;
        QStringList gateways;
        // What no mutation changes is kept in the node's own JSON shape; empty: none.
        QJsonObject channelInformation;
        QJsonObject shippingAddress;
        QJsonObject billingAddress;
        QList<QJsonObject> transactions;
        QList<QJsonObject> shippingLines;
        bool cancelled = false;
    };
    struct Customer {
        QString id;
        QString firstName;
        QString lastName;
        std::optional<QString> email;
        std::optional<QString> phone;
        qint64 numberOfOrders = 0;
        QString amountSpent = QStringLiteral("0.00");
        QString createdAt; // ISO-8601 UTC text
        QStringList tags;
        QJsonObject defaultAddress; // address1, city, country; empty: none
        std::optional<QString> lastOrderProcessedAt;
    };
    // A gift card; amounts in pence, the code as the store keeps it (lower case).
    struct GiftCard {
        QString id;
        QString code;
        qint64 initialPence = 0;
        qint64 balancePence = 0;
        bool enabled = true;
        QString customerId;
        QString note;
        // Debits and credits, oldest first; a debit's amount is negative.
        struct Transaction {
            QString id;
            qint64 pence = 0;
            QString note;
        };
        QList<Transaction> transactions;
    };
    struct Shop {
        QString name = QStringLiteral("Kestrel Spirits");
        QString domain = QStringLiteral("kestrel-test.myshopify.com");
        QJsonObject address;
    };

    FakeShopifyData();

    // A new global id of the type ("Product", "Location", …), made now.
    QString nextId(const QString& type);
    // Whether searches show the record of that id yet: with a listing lag, a draft order,
    // a product, a gift card or a card's transaction is listed only once it is that old,
    // as a store still at work answers "not there" at first. The write itself, and reads
    // by id, see it at once.
    bool listed(const QString& id) const;
    int listingLagMs = 0;
    // The stamp of a change made now: ISO-8601 UTC to the second, and always a second
    // past the last one given, so no two changes share one however quickly they follow.
    QString changeStamp();
    QString addLocation(const QString& name, bool active, const QString& city);
    // Adds a product with one variant (and inventory item) per price; gives its id.
    QString addProduct(const QString& title, const QStringList& variantPrices, const QString& status, const QStringList& tags);
    // Stocks the item at the location with the available quantity (on hand the same).
    void stock(const QString& itemId, const QString& locationId, qint64 available);
    QString addPublication(const QString& name);
    // Stock an order takes: committing moves it from available to committed, shipping
    // from committed and on hand. Untracked items keep no stock.
    void commitStock(const QString& variantId, const QString& locationId, qint64 quantity);
    void shipStock(const QString& variantId, const QString& locationId, qint64 quantity);
    // The draft order's total: its lines less its discount, two decimals.
    QString draftTotal(const DraftOrder& draft) const;
    // Turns the open draft order into an order: each line ships from the first active
    // location that stocks its variant (the first active location for a line without
    // stock), one fulfilment order per location, and its stock is committed there.
    QString completeDraftOrder(const QString& draftOrderId, bool paymentPending);
    // Adds the order with one open fulfilment order at the location (none without
    // one) for all its lines; gives its id.
    QString addOrder(Order order, const QString& locationId);
    // The store's sort for orders(sortKey: CREATED_AT, reverse: true): newest first,
    // the larger id first among orders made at one time.
    static bool newerFirst(const Order& x, const Order& y)
    {
        return x.createdAt != y.createdAt ? x.createdAt > y.createdAt : x.id > y.id;
    }
    // The order's shown status where it has one; else ON_HOLD while a fulfilment order
    // is on hold, else UNFULFILLED, PARTIALLY_FULFILLED or FULFILLED, from the
    // fulfilment orders' lines.
    QString fulfillmentStatus(const Order& order) const;
    // The orders oldest first by creation (the smaller id first among orders made at one
    // time), each with its place in orderOrder, so that a search by creation time finds
    // its range without reading every order. Made again when first asked for after
    // ordersChanged(), which whatever adds, removes or changes orders calls.
    struct CreatedOrder {
        QString createdAt;
        QString id;
        qsizetype place = 0;
    };
    const QList<CreatedOrder>& ordersByCreation() const;
    void ordersChanged() { byCreationValid_ = false; }

    // Adds the card at the end of the store's list, giving it an id and, without one,
    // a code of 16 letters and digits (fake_shopify_gift_cards.cpp); gives its id.
    QString addGiftCard(GiftCard card);
    GiftCard* findGiftCard(const QString& id);

    const Location* findLocation(const QString& id) const;
    // The item an inventory level belongs to; empty when no item has the level.
    QString levelItemId(const QString& levelId) const;

    Shop shop;
    QList<Location> locations;
    QHash<QString, Product> products;
    QList<QString> productOrder;
    QHash<QString, Variant> variants;
    QHash<QString, Item> items;
    QList<Publication> publications;
    QHash<QString, DraftOrder> draftOrders;
    QList<QString> draftOrderOrder;
    QHash<QString, Order> orders;
    QList<QString> orderOrder;
    QHash<QString, FulfillmentOrder> fulfillmentOrders;
    QList<Customer> customers; // in the store's order
    QList<GiftCard> giftCards; // in the store's order

private:
    qint64 lastId_ = 1000;
    QDateTime lastChange_;
    QHash<QString, std::chrono::steady_clock::time_point> madeAt_;
    mutable QList<CreatedOrder> byCreation_;
    mutable bool byCreationValid_ = false;
};

} // namespace ravelin::fakes
