#pragma once

#include "utils/text_index.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {

// Pounds from a money text of the online store; absent or unreadable text is 0.
double poundsOf(const std::optional<QString>& text);
// Whole pence from a money text of the online store, read exactly from its decimals
// (half a penny rounds away from zero); absent or unreadable text is 0.
qint64 penceOf(const std::optional<QString>& text);

// One line of an online-store order. A custom line (no variant) has no sku, price or
// variant id.
struct OrderLineItem {
    QString title;
    qint64 quantity = 0;
    std::optional<QString> sku;
    // The variant's current selling price in pounds (decimal text), not the price on
    // the order.
    std::optional<QString> price;
    std::optional<QString> variantTitle;
    std::optional<QString> productType;
    std::optional<QString> variantId;
    bool isGiftCard = false;
    double discountAllocated = 0; // pounds, every discount allocation summed
    // The unit price the line was sold at (decimal pounds), when the query asked for it.
    std::optional<QString> soldUnitPrice;

    bool operator==(const OrderLineItem&) const = default;

    // The price times the quantity; 0 without a price that parses.
    double grossLineValue() const;

    // Reads a line node; fails without "title" and "quantity" or on a value of the
    // wrong kind.
    static OrderLineItem fromJson(const QJsonObject& node);
};

// A line's quantity with the keys its SKU and its variant id were given in the
// OrderLineKeys its order was read with; -1 for a SKU or variant id the line has not
// (absent or empty). Kept beside the order's lines, a few bytes a line, so that a count
// over thousands of orders reads these and not the lines.
struct KeyedLine {
    qint32 skuKey = -1;
    qint32 variantKey = -1;
    qint64 quantity = 0;

    bool operator==(const KeyedLine&) const = default;
};

// The variants one fulfilment order of an order ships from its location.
struct LocationVariants {
    QString locationId;
    QStringList variantIds;

    bool operator==(const LocationVariants&) const = default;
};

// One order of the online store: sold online, at the store's own point of sale, or
// made by this application's till and bar. Shown money stays decimal text; summed
// money is pounds.
struct ShopifyOrder {
    QString id;
    QString name;
    std::optional<QString> email;
    QDateTime createdAt; // UTC
    QString displayFinancialStatus;
    QString displayFulfillmentStatus;
    QString totalPrice = QStringLiteral("0.00");
    QString currencyCode = QStringLiteral("GBP");
    QList<OrderLineItem> lineItems;
    // lineItems' keys and quantities in their order when the order was read with
    // OrderLineKeys; empty otherwise. In memory only.
    QList<KeyedLine> keyedLines;
    double totalRefunded = 0;
    QStringList paymentGatewayNames;
    double giftCardPaid = 0;
    std::optional<QString> shippingName;
    std::optional<QString> shippingAddressLine;
    std::optional<QString> shippingPhone;
    std::optional<QString> billingAddressLine;
    std::optional<QString> shippingMethod;
    std::optional<QString> shippingPrice;
    std::optional<QString> fulfillmentLocationName;
    QStringList fulfillmentLocationNames;
    std::optional<QString> deliveryMethodType;
    bool pickupInProgress = false;
    std::optional<QString> note;
    bool closed = false;
    QStringList openFulfillmentOrderIds;
    std::optional<QString> holdReason;
    QStringList onHoldFulfillmentOrderIds;
    std::optional<QString> channelHandle;
    std::optional<QString> channelAppTitle;
    QStringList tags;
    bool hasShippingAddress = false;
    QList<LocationVariants> locationVariants;
    // Read by the orders list's lean query: no addresses, postage, note, payments or
    // line prices and variants; the whole order is read where those are needed.
    bool listOnly = false;

    bool operator==(const ShopifyOrder&) const = default;

    bool isOnlineSale() const;
    bool isCollectInShop() const;
    // The name in the first usable "staff:" tag.
    std::optional<QString> salesperson() const;
    bool isReadyToCollect() const;
    bool isShelfPicked() const;
    // The open fulfilment orders' locations joined by " + ", else the fulfilment's.
    std::optional<QString> fulfillmentLocationLabel() const;
    bool isFulfilledAt(const QString& locationName) const;
    // The variants that leave the location; none when the order says nothing of where
    // it ships from (every line counts then).
    std::optional<QSet<QString>> variantsAtLocation(const QString& locationId) const;

    // Reads an order node of any of the order queries; fails without "id", "name" and
    // an ISO-8601 "createdAt", or on a value of the wrong kind.
    static ShopifyOrder fromJson(const QJsonObject& node);
};

// The keys given to order lines' SKUs and variant ids while the orders are read, so
// that a count over the lines needs no look-up by text. SKUs and variant ids are keyed
// apart.
struct OrderLineKeys {
    TextIndex skus;
    TextIndex variantIds;

    // Makes the order's keyedLines from its lines: each line's quantity with the keys
    // of its SKU and its variant id, each when present and not empty.
    void give(ShopifyOrder& order);
};

} // namespace ravelin
