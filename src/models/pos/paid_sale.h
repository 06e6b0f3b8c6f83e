#pragma once

#include "models/pos/loyalty_account.h"
#include "models/pos/pos_payment.h"
#include "utils/vat_breakdown.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

struct SaleJournal;

// One line of a paid sale as sold.
struct PaidSaleLine {
    QString title;
    qint64 quantity = 1;
    qint64 unitPence = 0;
    qint64 linePence = 0;
    bool giftCard = false; // a gift card sold: outside VAT's scope
    std::optional<QString> variantId; // none for a custom line
    std::optional<QString> locationId; // where its stock was taken from, when the line says

    bool operator==(const PaidSaleLine&) const = default;
};

// What one means of payment paid toward the sale.
struct PaidTender {
    enum class Kind { giftCard, cash, card };

    Kind kind = Kind::cash;
    QString label; // "Gift card ••1234", "Cash", "External Card"
    qint64 pence = 0;

    bool operator==(const PaidTender&) const = default;
};

// One completed till sale or paid bar tab: every figure of it, made once by the sale
// road from the store's answers and the sale's journal. The receipt screen, the printer
// slip, the receipt PDF and e-mail, the customer display's paid document and the
// settlement line are each worked out from this value alone; none computes a figure of
// its own. Amounts are whole pence.
struct PaidSale {
    QString saleKey;
    QDateTime startedAt;
    PosPaymentMethod method = PosPaymentMethod::cash;
    QString orderId; // a till sale's draft order, or the tab's own id
    QString orderName;
    bool barTab = false;

    QList<PaidSaleLine> lines;
    qint64 goodsPence = 0; // the lines' value before any reduction
    qint64 reductionPence = 0; // discount and loyalty redemption together
    QString reductionLabel; // "Discount" when the sale names none
    qint64 saleValuePence = 0; // goods less the reduction: what was sold, and what earns points
    qint64 tipPence = 0;
    qint64 giftCardTenderPence = 0; // a gift card used as tender
    std::optional<QString> giftCardTenderLast4;
    qint64 chargedPence = 0; // what the method took: sale value + tip − gift-card tender
    qint64 tenderedPence = 0; // cash handed over; 0 for a card
    qint64 changePence = 0;
    std::optional<QString> cardBrand;
    std::optional<QString> cardLast4;

    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerEmail; // the sale's
    qint64 pointsRedeemed = 0;
    std::optional<LoyaltyAccount> loyaltyAccount; // after this sale's award

    qint64 giftCardsSoldPence = 0; // issued as one card after payment
    QString giftCardCode; // of the card issued; empty when none was, or when it is not known here
    // The issued card's last characters as the store gives them, when its code is not
    // known here (it was found again after the sale's journal was lost).
    QString giftCardLastCharacters;
    qint64 giftCardIssuedPence = 0; // its value; 0 when none was issued

    // The VAT within the goods sold at their value: a gift card used as tender does not
    // shrink it, and gift cards sold are outside VAT's scope.
    VatBreakdown vat;

    bool operator==(const PaidSale&) const = default;

    // The sale as its journal holds it once every step is done.
    static PaidSale fromJournal(const SaleJournal& journal);

    // What the method took for the goods: the amount charged less the tip.
    qint64 chargedForGoodsPence() const { return chargedPence - tipPence; }
    // The gift card used as tender (when it paid anything), then the method.
    QList<PaidTender> tenders() const;
    // "Visa ····4242": the brand with its first letter upper-cased ("Card" without a
    // brand), a blank, four middle dots and the last four; none without a last four.
    std::optional<QString> cardDisplay() const;
    QString methodLabel() const { return posPaymentMethodLabel(method); }
    // The loyalty account's e-mail, trimmed; none without one.
    std::optional<QString> receiptEmail() const;
    bool canPrintGiftCard() const { return giftCardIssuedPence > 0 && !giftCardCode.isEmpty(); }

    // Cash only: tendered less charged, held to 0 … 999999; 0 for every card.
    static constexpr qint64 kMostChangePence = 999999;
    static qint64 changeFor(PosPaymentMethod method, qint64 tenderedPence, qint64 chargedPence);
};

} // namespace ravelin
