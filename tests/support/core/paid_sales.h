#pragma once

#include "models/pos/paid_sale.h"
#include "models/pos/pos_cart.h"
#include "models/pos/sale_journal.h"
#include "utils/pence.h"

#include <QList>
#include <QString>

#include <optional>

// Paid sales for the tests of the receipts, the printer and the road's records: made as
// the sale road makes them, from a sale's journal once its steps are done.
namespace ravelin::test {

inline DraftOrderLineItem soldLine(const QString& title, qint64 unitPence, qint64 quantity = 1)
{
    DraftOrderLineItem item;
    item.id = DraftOrderLineItem::kPendingId;
    item.title = title;
    item.price = double(unitPence) / 100;
    item.quantity = quantity;
    return item;
}

// A till sale of the lines as its journal holds it once done: order #1001 of the id, the
// subtotal and the gift cards sold summed from the lines.
inline SaleJournal tillSaleJournal(QList<DraftOrderLineItem> lines, PosPaymentMethod method, qint64 tenderedPence,
    const QString& orderId = QStringLiteral("gid://shopify/DraftOrder/9"))
{
    SaleJournal journal;
    journal.saleKey = QStringLiteral("sale-1");
    journal.method = method;
    journal.tenderedPence = tenderedPence;
    journal.order.orderId = orderId;
    journal.order.orderName = QStringLiteral("#1001");
    for (const DraftOrderLineItem& item : lines) {
        const qint64 line = pence::times(item.quantity, pence::fromPounds(item.price));
        journal.args.subtotalPence += line;
        if (PosCartItem::sellsGiftCard(item.title))
            journal.args.giftCardSalePence += line;
    }
    journal.args.lineItems = std::move(lines);
    journal.args.clearCart = true;
    return journal;
}

// Only what a printer slip shows.
inline PaidSale slipSale(qint64 chargedPence, qint64 tenderedPence, qint64 changePence, const QString& orderName,
    PosPaymentMethod method)
{
    PaidSale sale;
    sale.chargedPence = chargedPence;
    sale.tenderedPence = tenderedPence;
    sale.changePence = changePence;
    sale.orderName = orderName;
    sale.method = method;
    return sale;
}

// Only the gift card a sale issued.
inline PaidSale giftCardSale(const QString& code, qint64 valuePence, std::optional<QString> customerName = std::nullopt)
{
    PaidSale sale;
    sale.giftCardCode = code;
    sale.giftCardIssuedPence = valuePence;
    sale.customerName = std::move(customerName);
    return sale;
}

} // namespace ravelin::test
