/*
 * Checks how sales rows become CSV text and how single figures are worded. The helper builds rows
 * by hand from amounts in pounds, and the tests compare finished lines character by character, so
 * a change to rounding or column order shows up here.
 */
#include "utils/sales/sales_report_documents.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

SalesGroup group(QString label, std::optional<QString> sku, qint64 units, double revenue, double cost, int orders)
{
    SalesGroup g;
    g.label = std::move(label);
    g.subLabel = std::move(sku);
    g.units = units;
    g.revenuePence = qRound64(revenue * 100);
    g.costPence = qRound64(cost * 100);
    // The VAT inside a gross price at 20 % is one sixth of it, so 12000 pence leaves 10000.
    g.revenueExVatPence = g.revenuePence * 5 / 6;
    g.discountsPence = 150;
    g.orders = orders;
    return g;
}

TEST(SalesReportCsv, FiguresToTheirDecimalsAndOutsideLabels)
{
    const QList<SalesGroup> groups{group("Kestrel Gin", "KG70", 4, 120, 60, 2), group("=cmd|' /C calc'!A0", "-SKU", 1, 60, 55, 1),
        group("Nothing sold", std::nullopt, 0, 0, 0, 0)};
    const QStringList lines = rowsToCsv(buildSalesReportCsv(groups, "Product", true)).split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Product,SKU,Units,Orders,Revenue (inc VAT),Revenue (ex VAT),Discounts,Cost,Gross Profit,"
                        "Margin %,Avg Unit Price,Avg Order Value");
    // The margin is on revenue without VAT: (100.00 - 60.00) / 100.00 is 40.0 %.
    EXPECT_EQ(lines[1], "Kestrel Gin,KG70,4,2,120.00,100.00,1.50,60.00,40.00,40.0,30.00,60.00");
    EXPECT_EQ(lines[2], "'=cmd|' /C calc'!A0,'-SKU,1,1,60.00,50.00,1.50,55.00,-5.00,-10.0,60.00,60.00")
        << "a negative figure keeps its minus; only outside text is marked";
    EXPECT_EQ(lines[3], "Nothing sold,,0,0,0.00,0.00,1.50,0.00,0.00,0.0,0.00,0.00");
    EXPECT_EQ(rowsToCsv(buildSalesReportCsv(groups.mid(0, 1), "Channel", false)).split("\r\n")[1],
        "Kestrel Gin,4,2,120.00,100.00,1.50,60.00,40.00,40.0,30.00,60.00");
}

TEST(SalesReportDocuments, MoneyAndMargin)
{
    EXPECT_EQ(salesMoney(-5), "£-5.00");
    // A tenth of a penny below zero rounds to nothing and must not leave a minus behind.
    EXPECT_EQ(salesMoney(-0.001), "£0.00");
    EXPECT_EQ(salesMargin(group("a", std::nullopt, 1, 120, 60, 1)), "40.0%");
    EXPECT_EQ(salesMargin(group("a", std::nullopt, 1, 0, 0, 1)), "0.0%");
}

} // namespace
