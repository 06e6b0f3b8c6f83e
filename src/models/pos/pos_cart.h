#pragma once

#include "models/online_store/draft_order.h"
#include "models/pos/loyalty_account.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

class JsonTextWriter;

// One line of the till cart. A custom line's variant id is "custom:" + a fresh UUID v4,
// so custom lines never merge.
struct PosCartItem {
    static inline const QString kCustomPrefix = QStringLiteral("custom:");
    static inline const QString kCustomVariantTitle = QStringLiteral("Custom");

    static constexpr const char* kVariantId = "variantId";
    static constexpr const char* kProductTitle = "productTitle";
    static constexpr const char* kVariantTitle = "variantTitle";
    static constexpr const char* kUnitPrice = "unitPrice";
    static constexpr const char* kQuantity = "quantity";
    static constexpr const char* kImageUrl = "imageUrl";
    static constexpr const char* kSourceLocationId = "sourceLocationId";
    static constexpr const char* kIsCustom = "isCustom";
    static constexpr const char* kExcludedFromDiscount = "excludedFromDiscount";

    QString variantId;
    QString productTitle;
    QString variantTitle = QStringLiteral("Default Title");
    double unitPrice = 0; // pounds
    qint64 quantity = 1;
    std::optional<QString> imageUrl;
    std::optional<QString> sourceLocationId; // absent on custom lines
    bool isCustom = false;
    bool excludedFromDiscount = false;

    bool operator==(const PosCartItem&) const = default;

    // unitPrice × 100 in double precision, rounded half away from zero.
    qint64 unitPence() const;
    // quantity × unit pence.
    qint64 linePence() const;
    // The product title alone for a custom line or the "Default Title" variant, else
    // "product — variant". It is the order line's title.
    QString displayTitle() const;
    // A gift card sold: the product title, lower-cased, contains "gift card".
    bool isGiftCardSale() const { return sellsGiftCard(productTitle); }
    static bool sellsGiftCard(const QString& title);

    PosCartItem copyWith(std::optional<qint64> newQuantity, std::optional<bool> excluded = std::nullopt) const;

    // Keys in the stored order: variantId, productTitle, variantTitle, unitPrice,
    // quantity, imageUrl, sourceLocationId, isCustom, excludedFromDiscount (absent
    // optionals as null).
    void writeJson(JsonTextWriter& out) const;
    // Missing values take their defaults (quantity 1, "Default Title"); a value of the
    // wrong kind or a line without a text variantId fails the read (ravelin::Error).
    static PosCartItem fromJson(const QJsonObject& json);
};

// What copyWith changes: each value given replaces its field; the flags win over any
// value given with them. An optional field becomes absent only through its flag.
struct PosCartChange {
    std::optional<QList<PosCartItem>> items;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerEmail;
    std::optional<LoyaltyAccount> loyaltyAccount;
    std::optional<qint64> manualDiscountPence;
    std::optional<double> manualDiscountPercent;
    std::optional<QString> discountLabel;
    std::optional<qint64> redeemPointsSpent;
    std::optional<qint64> redeemPence;
    std::optional<QString> giftCardId;
    std::optional<qint64> giftCardPence;
    std::optional<QString> giftCardLast4;
    std::optional<QString> saleKey;
    // Customer, e-mail, account and the redemption, which belongs to its customer.
    bool clearCustomer = false;
    bool clearDiscount = false;
    bool clearRedemption = false;
    bool clearGiftCard = false;
    bool clearSaleKey = false;
};

// The till cart, one immutable value. Every amount is derived from it in whole pence
// on each read, never stored, so a changed line cannot leave a stale total; each is
// held between 0 and what it reduces.
struct PosCartState {
    static constexpr const char* kItems = "items";
    static constexpr const char* kCustomerId = "customerId";
    static constexpr const char* kCustomerName = "customerName";
    static constexpr const char* kCustomerEmail = "customerEmail";
    static constexpr const char* kManualDiscountPence = "manualDiscountPence";
    static constexpr const char* kManualDiscountPercent = "manualDiscountPercent";
    static constexpr const char* kDiscountLabel = "discountLabel";
    static constexpr const char* kRedeemPointsSpent = "redeemPointsSpent";
    static constexpr const char* kRedeemPence = "redeemPence";
    static constexpr const char* kGiftCardId = "giftCardId";
    static constexpr const char* kGiftCardPence = "giftCardPence";
    static constexpr const char* kGiftCardLast4 = "giftCardLast4";
    static constexpr const char* kSaleKey = "saleKey";

    QList<PosCartItem> items; // in the order first added
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerEmail;
    std::optional<LoyaltyAccount> loyaltyAccount; // in memory only, never written
    qint64 manualDiscountPence = 0;
    double manualDiscountPercent = 0; // above 0 it replaces the fixed amount
    std::optional<QString> discountLabel;
    qint64 redeemPointsSpent = 0;
    qint64 redeemPence = 0;
    std::optional<QString> giftCardId;
    qint64 giftCardPence = 0;
    std::optional<QString> giftCardLast4;
    // The key of the sale this cart was paid as, kept from the payment until the cart is
    // emptied: should the sale's journal be lost, paying the cart again is warned of and
    // looks that sale up in the store instead of making a second one.
    std::optional<QString> saleKey;

    bool operator==(const PosCartState&) const = default;

    PosCartState copyWith(const PosCartChange& change) const;

    qint64 subtotalPence() const;
    // The lines not excluded from discount.
    qint64 discountableSubtotalPence() const;
    // The percentage of the discountable sum (rounded half away from zero) while it is
    // above 0, else the fixed amount; held to 0 … the discountable sum.
    qint64 discountPence() const;
    // Held to 0 … what the discount leaves of the whole subtotal.
    qint64 redemptionPence() const;
    qint64 totalReductionPence() const;
    qint64 saleTotalPence() const;
    qint64 giftCardAppliedPence() const;
    qint64 amountDuePence() const;
    bool hasReductions() const;
    // A gift card is given and at least 1 penny of it applies.
    bool hasGiftCardTender() const;

    // The lines as order lines: id "pending", the display title, quantity and unit
    // price in GBP; a product line carries its variant and its source location, or the
    // default location when it has none; a custom line carries neither.
    QList<DraftOrderLineItem> toDraftOrderLineItems(const QString& defaultLocationId) const;
    // The lines left once the sale's lines are taken off (a product line by its variant,
    // a custom line by its title and unit price, a quantity at a time); none when the
    // cart does not hold every line of the sale.
    std::optional<QList<PosCartItem>> itemsLeftAfter(const QList<DraftOrderLineItem>& sold) const;

    // Keys in the stored order: items, customerId, customerName, customerEmail,
    // manualDiscountPence, manualDiscountPercent, discountLabel, redeemPointsSpent,
    // redeemPence, giftCardId, giftCardPence, giftCardLast4, saleKey (only when set). The
    // loyalty account is not written.
    void writeJson(JsonTextWriter& out) const;
    QByteArray toJsonText() const;
    // Entries of items that are not objects are skipped; a value of the wrong kind
    // anywhere fails the read (ravelin::Error). The account is absent.
    static PosCartState fromJson(const QJsonObject& json);
    static PosCartState fromJsonText(const QByteArray& text);
};

} // namespace ravelin
