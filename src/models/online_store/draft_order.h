#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// One line of an online-store draft order. A line built from the till cart has the id
// "pending"; the source location is kept on this device only.
struct DraftOrderLineItem {
    static inline const QString kPendingId = QStringLiteral("pending");
    static inline const QString kDefaultCurrency = QStringLiteral("GBP");

    static inline const QString kId = QStringLiteral("id");
    static inline const QString kOriginalUnitPriceSet = QStringLiteral("originalUnitPriceSet");
    static inline const QString kShopMoney = QStringLiteral("shopMoney");
    static inline const QString kAmount = QStringLiteral("amount");
    static inline const QString kCurrencyCode = QStringLiteral("currencyCode");
    static inline const QString kTitle = QStringLiteral("title");
    static inline const QString kQuantity = QStringLiteral("quantity");
    static inline const QString kVariant = QStringLiteral("variant");
    static inline const QString kSourceLocationId = QStringLiteral("_sourceLocationId");

    QString id;
    QString title;
    qint64 quantity = 1;
    std::optional<QString> variantId; // absent for a custom line
    double price = 0; // unit price, pounds
    QString currencyCode = kDefaultCurrency;
    std::optional<QString> locationId; // JSON key "_sourceLocationId"

    bool operator==(const DraftOrderLineItem&) const = default;

    DraftOrderLineItem copyWith(qint64 newQuantity) const
    {
        DraftOrderLineItem copy = *this;
        copy.quantity = newQuantity;
        return copy;
    }

    // The store's node shape: id, title, quantity, variant {id} when set,
    // originalUnitPriceSet {shopMoney {amount (two decimals), currencyCode}}, and
    // _sourceLocationId when set. A node without a text id, or whose quantity is not a
    // whole number, fails the read (ravelin::Error); an amount that does not parse is 0.
    QJsonObject toJson() const;
    static DraftOrderLineItem fromJson(const QJsonObject& json);
};

// An online-store draft order: both a bar tab and the draft behind every till sale.
// While a tab exists only on this device its id equals its local id.
struct DraftOrder {
    static inline const QString kOpen = QStringLiteral("OPEN");
    static inline const QString kTabNameKey = QStringLiteral("tab_name");

    static inline const QString kId = QStringLiteral("id");
    static inline const QString kLocalId = QStringLiteral("_localId");
    static inline const QString kName = QStringLiteral("name");
    static inline const QString kCustomAttributes = QStringLiteral("customAttributes");
    static inline const QString kAttributeKey = QStringLiteral("key");
    static inline const QString kAttributeValue = QStringLiteral("value");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kLineItems = QStringLiteral("lineItems");
    static inline const QString kNodes = QStringLiteral("nodes");
    static inline const QString kTotalPriceSet = QStringLiteral("totalPriceSet");

    QString id;
    QString localId; // version-4 UUID on this device; JSON key "_localId", never sent
    QString name;
    std::optional<QString> tabName; // the custom attribute "tab_name"
    QString status = kOpen;
    QList<DraftOrderLineItem> lineItems;
    double totalPrice = 0; // pounds
    QString currencyCode = DraftOrderLineItem::kDefaultCurrency;

    bool operator==(const DraftOrder&) const = default;

    bool isLocal() const { return id == localId; }
    DraftOrder withLocalId(const QString& newLocalId) const
    {
        DraftOrder copy = *this;
        copy.localId = newLocalId;
        return copy;
    }

    // The store's node shape (customAttributes, lineItems {nodes}, totalPriceSet
    // {shopMoney}) with _localId beside it. A read without _localId draws a fresh one;
    // an order without a text id, or with a line that cannot be read, fails the read
    // (ravelin::Error). Other keys of the store's answer are not read.
    QJsonObject toJson() const;
    static DraftOrder fromJson(const QJsonObject& json);
};

} // namespace ravelin
