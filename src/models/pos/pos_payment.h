#pragma once

#include "models/online_store/draft_order.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace ravelin {

struct PosCartState;

// What the till's checkout or a bar tab hands to the tip and payment screens. Amounts
// are whole pence. A draft order present means settling that tab; otherwise the lines
// are completed as a shop sale with the reduction, its label and the customer.
struct PosPaymentArgs {
    std::optional<DraftOrder> draftOrder;
    std::optional<QList<DraftOrderLineItem>> lineItems;
    bool clearCart = false;
    qint64 subtotalPence = 0;
    qint64 tipPence = 0;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerEmail;
    qint64 reductionPence = 0; // discount + loyalty redemption
    std::optional<QString> reductionLabel;
    qint64 redeemPointsSpent = 0;
    std::optional<QString> giftCardId;
    qint64 giftCardPence = 0; // the gift card applied
    std::optional<QString> giftCardLast4;
    qint64 giftCardSalePence = 0; // the gift cards sold, issued as one card after payment

    bool operator==(const PosPaymentArgs&) const = default;

    // A till sale: the cart's lines (product lines from the default location where
    // they have none), its derived amounts, customer and gift-card tender, and the
    // value of the gift cards it sells; the cart is cleared after the sale.
    static PosPaymentArgs forTillSale(const PosCartState& cart, const QString& defaultLocationId);
    // Settling a bar tab: its total in pence, nothing else of the till.
    static PosPaymentArgs forBarTab(DraftOrder tab);

    // The subtotal less the reduction, held to 0 … the subtotal; points are earned on
    // it, and neither the gift card nor the tip changes it.
    qint64 saleValuePence() const;
    // The sale value with the tip, less the gift card, held to 0 … sale value + tip.
    qint64 amountToChargePence() const;
    PosPaymentArgs withTip(qint64 tip) const
    {
        PosPaymentArgs copy = *this;
        copy.tipPence = tip;
        return copy;
    }
};

// The label of a till sale's reduction: the discount's label ("Discount" when it has
// none) while a discount applies, and "Loyalty (<points> pts)" while a redemption
// does, joined by " + "; none without either.
std::optional<QString> tillReductionLabel(const PosCartState& cart);

enum class PosPaymentMethod { tapToPay, wisepad3, cash, externalCard };
inline constexpr std::array<const char*, 4> kPosPaymentMethodNames = {"tapToPay", "wisepad3", "cash", "externalCard"};
// "Tap to Pay", "WisePad 3", "Cash", "External Card".
QString posPaymentMethodLabel(PosPaymentMethod method);

} // namespace ravelin
