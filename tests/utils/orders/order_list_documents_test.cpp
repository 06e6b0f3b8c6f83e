/*
 * Checks the CSV export of an order list and the small lookups that go with it, for status colours
 * and express postage. The CSV test turns orders into rows with buildOrdersCsv, joins them with
 * rowsToCsv and compares whole lines, so quoting, column order and date format are checked
 * together.
 */
#include "utils/orders/order_list_documents.h"

#include "utils/orders/order_documents_fixture.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(OrderListCsv, HeadingThenOneRowPerOrderWithOutsideTextNeutralised)
{
    ShopifyOrder order = test::sampleOrder();
    // Four fields start with =, @, + or -, which a spreadsheet may read as a formula. An
    // apostrophe in front keeps them text, and it goes on before the CSV quoting, so it ends up
    // inside the quotes.
    ShopifyOrder hostile = test::sampleOrder();
    hostile.name = QStringLiteral("#1002");
    hostile.shippingName = QStringLiteral("=HYPERLINK(\"http://x\",\"Click\")");
    hostile.email = QStringLiteral("@evil");
    hostile.shippingAddressLine = QStringLiteral("+44 Road");
    hostile.shippingMethod = QStringLiteral("-1 day");
    ShopifyOrder bare;
    bare.name = QStringLiteral("#1003");
    bare.createdAt = QDateTime(QDate(2025, 4, 2), QTime(8, 0), Qt::UTC);

    const QStringList lines = rowsToCsv(buildOrdersCsv({order, hostile, bare})).split(QStringLiteral("\r\n"));
    // The heading and three orders make 4; a line break after the last row would give a fifth,
    // empty entry.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Order,Date,Customer,Email,Financial Status,Fulfilment Status,Ship To,Shipping Method,Total");
    EXPECT_EQ(lines[1], "#1001,31/03/2025,Ann Smith,ann@example.com,PAID,UNFULFILLED,"
                        "\"1 High St, Bath, BA1 1AA, United Kingdom\",Royal Mail Tracked 48,GBP 64.95")
        << "the date is the UTC day the store holds";
    EXPECT_EQ(lines[2], "#1002,31/03/2025,\"'=HYPERLINK(\"\"http://x\"\",\"\"Click\"\")\",'@evil,PAID,UNFULFILLED,"
                        "'+44 Road,'-1 day,GBP 64.95");
    // Fields that are not set stay as empty cells so the columns keep their places, while a
    // missing total is written as zero.
    EXPECT_EQ(lines[3], "#1003,02/04/2025,,,,,,,GBP 0.00");
    EXPECT_EQ(buildOrdersCsv({}).size(), 1) << "an empty list has the heading row alone";
}

TEST(OrderListDocuments, StatusColoursIgnoreCaseAndExpressWordsAreFound)
{
    EXPECT_EQ(financialStatusColour("paid"), QColor(0x38, 0x8E, 0x3C));
    EXPECT_EQ(financialStatusColour("AUTHORIZED"), QColor(0xF5, 0x7C, 0x00));
    // A part refund is red here but amber in financialStatusLabel, so the two mappings must be
    // changed separately.
    EXPECT_EQ(financialStatusColour("partially_refunded"), QColor(0xD3, 0x2F, 0x2F));
    EXPECT_EQ(financialStatusColour(""), QColor(0x75, 0x75, 0x75));
    EXPECT_EQ(fulfillmentStatusColour("ON_HOLD"), QColor(0x19, 0x76, 0xD2));
    EXPECT_EQ(fulfillmentStatusColour("pending_fulfillment"), QColor(0xF5, 0x7C, 0x00));
    EXPECT_EQ(fulfillmentStatusColour("RESTOCKED"), QColor(0x75, 0x75, 0x75));
    EXPECT_TRUE(isExpressPostage("Royal Mail SPECIAL DELIVERY"));
    EXPECT_TRUE(isExpressPostage("DPD Next-Day"));
    EXPECT_FALSE(isExpressPostage("Standard"));
}

} // namespace
