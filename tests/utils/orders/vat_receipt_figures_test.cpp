/*
 * Checks the figures behind a VAT receipt, worked out by VatReceiptFigures::of from an order's
 * text prices. Amounts become whole pence, with the VAT at 20% taken out of prices that include
 * it. The rows come from the line items and the postage, while the totals start from the order's
 * own total price.
 */
#include "utils/orders/vat_receipt_document.h"

#include "utils/orders/order_documents_fixture.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(VatReceiptFigures, RowsAndTotalsInWholePence)
{
    ShopifyOrder order = test::sampleOrder();
    OrderLineItem plain;
    plain.title = QStringLiteral("Tasting glass");
    plain.variantTitle = QStringLiteral("Default Title");
    plain.quantity = 1;
    // A price that cannot be read counts as zero, and the row is still listed.
    plain.price = QStringLiteral("not a price");
    OrderLineItem card;
    card.title = QStringLiteral("Gift card");
    card.quantity = 1;
    card.price = QStringLiteral("25.00");
    card.isGiftCard = true;
    order.lineItems += {plain, card};

    const VatReceiptFigures figures = VatReceiptFigures::of(order);
    // The numbers are quantity, net unit price, VAT on the line and gross line total. Postage of
    // 495 has a net of 412.5, rounded to 413, and the VAT is the remaining 82.
    const QList<VatReceiptRow> rows{
        {QStringLiteral("Kestrel Gin \u2014 70cl"), "KG70", 2, 2500, 1000, 6000},
        {"Tasting glass", "", 1, 0, 0, 0},
        {"Gift card", "", 1, 2500, 0, 2500},
        {"Royal Mail Tracked 48", "", 1, 413, 82, 495},
    };
    EXPECT_EQ(figures.rows, rows);
    EXPECT_EQ(figures.money(2500), QStringLiteral("£ 25.00"));
    // £64.95 less the £25.00 gift card carries the VAT.
    EXPECT_EQ(figures.totals.grossPence, 6495);
    // 6495 less 2500 leaves 3995, whose net is 3329 and VAT 666. The untaxed 2500 then goes back
    // into the net, giving 5829.
    EXPECT_EQ(figures.totals.vatPence, 666);
    EXPECT_EQ(figures.totals.netPence, 5829);
    EXPECT_EQ(figures.customer, "Ann Smith");
    EXPECT_EQ(figures.customerAddress, "1 High St, Bath, BA1 1AA, United Kingdom");
    EXPECT_EQ(figures.date, "01/04/2025") << "local time, where 23:30 UTC on 31 March is 1 April";
}

TEST(VatReceiptFigures, TotalsEdgeCases)
{
    struct Row {
        const char* name;
        QString total;
        QString currency;
        qint64 net;
        qint64 vat;
        const char* written;
    };
    // VAT is what remains after the net is rounded: 4083 / 1.2 is 3402.5, so 3403 and 680, which
    // add up to 4083 again.
    const Row rows[] = {
        {"a half-penny split still adds up", "40.83", "GBP", 3403, 680, "£ 40.83"},
        {"a total that is not a number", "n/a", "GBP", 0, 0, "£ 0.00"},
        {"euros", "12.00", "EUR", 1000, 200, "EUR 12.00"},
        {"no thousands separator", "1234.56", "GBP", 102880, 20576, "£ 1234.56"},
    };
    for (const Row& row : rows) {
        ShopifyOrder order;
        order.totalPrice = row.total;
        order.currencyCode = row.currency;
        const VatReceiptFigures figures = VatReceiptFigures::of(order);
        EXPECT_EQ(figures.totals.netPence, row.net) << row.name;
        EXPECT_EQ(figures.totals.vatPence, row.vat) << row.name;
        EXPECT_EQ(figures.money(figures.totals.grossPence), row.written) << row.name;
        EXPECT_TRUE(figures.rows.isEmpty()) << row.name;
    }
}

TEST(VatReceiptFigures, PostageRowOnlyForAPricedShippingLine)
{
    ShopifyOrder order;
    order.shippingPrice = QStringLiteral("0.00");
    order.shippingMethod = QStringLiteral("Collect");
    EXPECT_TRUE(VatReceiptFigures::of(order).rows.isEmpty());
    order.shippingPrice = QStringLiteral("free");
    EXPECT_TRUE(VatReceiptFigures::of(order).rows.isEmpty());
    order.shippingPrice = QStringLiteral("6.00");
    // Without a shipping method the row gets a general description, and the price alone decides
    // that there is a row.
    order.shippingMethod.reset();
    ASSERT_EQ(VatReceiptFigures::of(order).rows.size(), 1);
    EXPECT_EQ(VatReceiptFigures::of(order).rows[0], (VatReceiptRow{"Postage & Packing", "", 1, 500, 100, 600}));
}

} // namespace
