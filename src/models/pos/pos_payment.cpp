/*
 * Builds the payment hand-over from either a cart or a bar tab and works out what is left to
 * charge. The amounts stay separate figures and are combined only on demand, so a tip set later
 * through withTip reaches amountToChargePence without changing the sale value.
 */
#include "models/pos/pos_payment.h"

#include "models/pos/pos_cart.h"
#include "utils/pence.h"

#include <QStringList>

namespace ravelin {

PosPaymentArgs PosPaymentArgs::forTillSale(const PosCartState& cart, const QString& defaultLocationId)
{
    PosPaymentArgs args;
    args.lineItems = cart.toDraftOrderLineItems(defaultLocationId);
    args.clearCart = true;
    args.subtotalPence = cart.subtotalPence();
    args.customerId = cart.customerId;
    args.customerName = cart.customerName;
    args.customerEmail = cart.customerEmail;
    args.reductionPence = cart.totalReductionPence();
    args.reductionLabel = tillReductionLabel(cart);
    args.redeemPointsSpent = cart.redeemPointsSpent;
    args.giftCardId = cart.giftCardId;
    args.giftCardPence = cart.giftCardAppliedPence();
    args.giftCardLast4 = cart.giftCardLast4;
    for (const PosCartItem& item : cart.items) {
        if (item.isGiftCardSale())
            args.giftCardSalePence = pence::add(args.giftCardSalePence, item.linePence());
    }
    return args;
}

PosPaymentArgs PosPaymentArgs::forBarTab(DraftOrder tab)
{
    PosPaymentArgs args;
    args.subtotalPence = pence::fromPounds(tab.totalPrice);
    // The total has to be read before this move, which may leave the tab empty.
    args.draftOrder = std::move(tab);
    return args;
}

qint64 PosPaymentArgs::saleValuePence() const
{
    return pence::clamp(pence::add(subtotalPence, -reductionPence), 0, subtotalPence);
}

qint64 PosPaymentArgs::amountToChargePence() const
{
    const qint64 due = pence::add(saleValuePence(), tipPence);
    // The clamp keeps a gift card larger than the bill from giving a negative charge: subtotal
    // 2000, reduction 500 and tip 200 make 1700 due, and a card of 1800 then charges 0.
    return pence::clamp(pence::add(due, -giftCardPence), 0, due);
}

std::optional<QString> tillReductionLabel(const PosCartState& cart)
{
    // Collecting parts in a list puts the separator only between two of them: an unlabelled
    // discount with 200 redeemed points gives "Discount + Loyalty (200 pts)".
    QStringList parts;
    if (cart.discountPence() > 0)
        parts.append(cart.discountLabel && !cart.discountLabel->isEmpty() ? *cart.discountLabel
                                                                           : QStringLiteral("Discount"));
    if (cart.redemptionPence() > 0)
        parts.append(QStringLiteral("Loyalty (%1 pts)").arg(cart.redeemPointsSpent));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" + "));
}

QString posPaymentMethodLabel(PosPaymentMethod method)
{
    switch (method) {
    case PosPaymentMethod::tapToPay:
        return QStringLiteral("Tap to Pay");
    case PosPaymentMethod::wisepad3:
        return QStringLiteral("WisePad 3");
    case PosPaymentMethod::cash:
        return QStringLiteral("Cash");
    case PosPaymentMethod::externalCard:
        return QStringLiteral("External Card");
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // about a new method that has no label.
    return {};
}

} // namespace ravelin
