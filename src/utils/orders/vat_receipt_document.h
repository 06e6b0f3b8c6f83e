#pragma once

#include "models/online_store/shopify_order.h"
#include "utils/vat_breakdown.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin {

// One row of a VAT receipt: a line of the order (or its postage) at the variant's price,
// in whole pence of the order's currency. The net is of one unit; the VAT and the total
// are of the whole row. A gift card sold carries no VAT.
struct VatReceiptRow {
    QString description;
    QString sku;
    qint64 quantity = 0;
    qint64 unitNetPence = 0;
    qint64 vatPence = 0;
    qint64 totalPence = 0;

    bool operator==(const VatReceiptRow&) const = default;
};

// What a VAT receipt shows of an order, worked out in whole pence with the till
// receipt's rule (VatBreakdown::ofGross), so net and VAT always add up to the total: the
// rows, then the totals from the order's total price, whose VAT is of that total less
// the gift cards sold in it.
struct VatReceiptFigures {
    QString currencyMark; // "£" for GBP, else the currency code
    QList<VatReceiptRow> rows;
    VatBreakdown totals;
    QString customer; // the shipping name, else the e-mail, else empty
    QString customerAddress; // the shipping address, else the billing address, else empty
    QString date; // dd/MM/yyyy, local time

    static VatReceiptFigures of(const ShopifyOrder& order);
    // The amount as the receipt writes it: the mark, a blank and two decimals (£ 12.50).
    QString money(qint64 pence) const;

    bool operator==(const VatReceiptFigures&) const = default;
};

// The printable VAT receipt of one order, A4 portrait with 2 cm margins: the shop and
// receipt heading on every page, the table of rows, the totals box and the note. Built
// on the thread pool.
QCoro::Task<QByteArray> buildVatReceiptPdf(QString businessAddress, ShopifyOrder order, QString shopName,
    QString vatNumber);

// "vat_receipt_" + the order name without its "#" signs + ".pdf", made safe.
QString vatReceiptFileName(const ShopifyOrder& order);

} // namespace ravelin
