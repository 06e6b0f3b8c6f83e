/*
 * Turns the journal of a finished sale into one flat PaidSale and derives a few display values
 * from it. fromJournal copies names, keys and amounts from the journal and its payment arguments,
 * then works out line pence, reduction, change and VAT from them. tenders, cardDisplay and
 * receiptEmail read the filled value afterwards and change nothing. fromJournal does not fill the
 * card brand or last four, so cardDisplay gives none until they are set on the result.
 */
#include "models/pos/paid_sale.h"

#include "models/pos/pos_cart.h"
#include "models/pos/sale_journal.h"
#include "utils/pence.h"

namespace ravelin {

namespace {

bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Rounds the price to whole pence before multiplying, so a line is an exact multiple of its unit:
// 3 at 1.99 pounds is 3 × 199 = 597.
QList<PaidSaleLine> linesOf(const QList<DraftOrderLineItem>& items)
{
    QList<PaidSaleLine> lines;
    lines.reserve(items.size());
    for (const DraftOrderLineItem& item : items) {
        PaidSaleLine line;
        line.title = item.title;
        line.quantity = item.quantity;
        line.unitPence = pence::fromPounds(item.price);
        line.linePence = pence::times(item.quantity, line.unitPence);
        line.giftCard = PosCartItem::sellsGiftCard(item.title);
        line.variantId = item.variantId;
        line.locationId = item.locationId;
        lines.append(line);
    }
    return lines;
}

} // namespace

qint64 PaidSale::changeFor(PosPaymentMethod method, qint64 tenderedPence, qint64 chargedPence)
{
    if (method != PosPaymentMethod::cash)
        return 0;
    // 2000 tendered for 1650 gives 350; 1000 tendered for 1650 would be -650 and is held to 0.
    return pence::clamp(pence::add(tenderedPence, -chargedPence), 0, kMostChangePence);
}

PaidSale PaidSale::fromJournal(const SaleJournal& journal)
{
    const PosPaymentArgs& args = journal.args;
    PaidSale sale;
    sale.saleKey = journal.saleKey;
    sale.startedAt = journal.startedAt;
    sale.method = journal.method;
    sale.barTab = journal.isTab();
    sale.orderName = journal.order.orderName;
    // A tab's id and lines are read straight through args.draftOrder, so isTab() must imply that
    // it is set.
    sale.orderId = sale.barTab ? args.draftOrder->id : journal.order.orderId.value_or(QString());

    sale.lines = linesOf(sale.barTab ? args.draftOrder->lineItems : args.lineItems.value_or(QList<DraftOrderLineItem>()));
    sale.goodsPence = args.subtotalPence;
    sale.saleValuePence = args.saleValuePence();
    // Taken as a difference, so goods less reduction equals the sale value to the penny.
    sale.reductionPence = sale.goodsPence - sale.saleValuePence;
    sale.reductionLabel = present(args.reductionLabel) ? *args.reductionLabel : QStringLiteral("Discount");
    sale.tipPence = args.tipPence;
    sale.chargedPence = args.amountToChargePence();
    sale.giftCardTenderPence = args.giftCardPence;
    // The digits are kept only when the card paid something, matching the condition under which
    // tenders() lists it.
    if (sale.giftCardTenderPence > 0 && present(args.giftCardLast4))
        sale.giftCardTenderLast4 = args.giftCardLast4;
    sale.tenderedPence = journal.tenderedPence;
    // Needs method, tendered and charged amounts, so it must follow their assignments.
    sale.changePence = changeFor(sale.method, sale.tenderedPence, sale.chargedPence);

    sale.customerId = args.customerId;
    sale.customerName = args.customerName;
    sale.customerEmail = args.customerEmail;
    sale.pointsRedeemed = args.redeemPointsSpent;
    // Until the award step is done the account stays absent, and receiptEmail() then has no
    // address to give.
    if (journal.award == SaleJournal::Step::done)
        sale.loyaltyAccount = journal.accountAfterAward;

    sale.giftCardsSoldPence = args.giftCardSalePence;
    sale.giftCardCode = journal.giftCardCode;
    sale.giftCardLastCharacters = journal.giftCardLastCharacters;
    // An issue already marked as reported counts as 0 here, which also makes canPrintGiftCard()
    // false.
    const bool issued = journal.issue == SaleJournal::Step::done && !journal.giftCardReported;
    sale.giftCardIssuedPence = issued ? args.giftCardSalePence : 0;

    // A sale of 6000 that includes a 2500 gift card has VAT worked out on 3500. When a reduction
    // brings the sale value below the cards sold, the lower bound keeps the VAT base at 0.
    sale.vat = VatBreakdown::ofGross(
        pence::clamp(pence::add(sale.saleValuePence, -sale.giftCardsSoldPence), 0, sale.saleValuePence));
    return sale;
}

QList<PaidTender> PaidSale::tenders() const
{
    QList<PaidTender> tenders;
    if (giftCardTenderPence > 0) {
        QString label = QStringLiteral("Gift card");
        if (giftCardTenderLast4)
            label += QStringLiteral(" \u2022\u2022") + *giftCardTenderLast4;
        tenders.append({PaidTender::Kind::giftCard, label, giftCardTenderPence});
    }
    // Every method but cash is listed as a card. This entry is added even when the amount charged
    // is 0, so the list is never empty.
    const PaidTender::Kind kind = method == PosPaymentMethod::cash ? PaidTender::Kind::cash : PaidTender::Kind::card;
    tenders.append({kind, methodLabel(), chargedPence});
    return tenders;
}

std::optional<QString> PaidSale::cardDisplay() const
{
    if (!present(cardLast4))
        return std::nullopt;
    QString brand = present(cardBrand) ? *cardBrand : QStringLiteral("Card");
    // Indexing the first letter relies on the brand not being empty, which present() and the
    // "Card" fallback ensure.
    brand[0] = brand[0].toUpper();
    return brand + QStringLiteral(" \u00B7\u00B7\u00B7\u00B7") + *cardLast4;
}

std::optional<QString> PaidSale::receiptEmail() const
{
    if (!loyaltyAccount || !loyaltyAccount->customerEmail)
        return std::nullopt;
    const QString email = loyaltyAccount->customerEmail->trimmed();
    if (email.isEmpty())
        return std::nullopt;
    return email;
}

} // namespace ravelin
