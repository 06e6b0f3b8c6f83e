/*
 * Pins down the wording around a sales report: chart ticks and labels, the one-line summary of a
 * filter, and the email's subject and body. The expected texts are compared whole, so punctuation,
 * spacing and the order of parts count as much as the words.
 */
#include "utils/sales/sales_report_texts.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(SalesReportTexts, BucketTicksAndLabels)
{
    struct Case {
        const char* key;
        SalesGrouping grouping;
        const char* tick;
        const char* label;
    };
    // A month's tick is its first letter, a day's or week's the day number without a leading zero.
    // A key that is no date gives an empty tick but is shown unchanged as the label.
    const QList<Case> cases{
        {"2025-04-09", SalesGrouping::day, "9", "Wed 9 Apr"},
        {"2025-04-07", SalesGrouping::week, "7", "Week of Mon 7 Apr"},
        {"2025-04-01", SalesGrouping::month, "A", "Apr 2025"},
        {"not a day", SalesGrouping::day, "", "not a day"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bucketTick(c.key, c.grouping), QString::fromUtf8(c.tick)) << c.key;
        EXPECT_EQ(bucketLabel(c.key, c.grouping), QString::fromUtf8(c.label)) << c.key;
    }
}

TEST(SalesReportTexts, FilterSummaryInItsOrder)
{
    EXPECT_EQ(summariseFilter({}), "");
    const SalesReportFilter filter = SalesReportFilter().copyWith({.streams = QList<RevenueStream>{RevenueStream::shop, RevenueStream::bar},
        .fulfilledOnly = std::optional<bool>(true)});
    EXPECT_EQ(summariseFilter(filter), "channels Shop/Bar, fulfilled only");
    // A list given to copyWith replaces the old one, so Bar is gone from the channels.
    const SalesReportFilter all = filter.copyWith({.streams = QList<RevenueStream>{RevenueStream::online, RevenueStream::shop},
        .salespeople = QStringList{"Ada", "Bea"}, .productTypes = QStringList{"Gin"}, .vendors = QStringList{"Kestrel"},
        .search = std::optional<QString>("  sloe "), .fulfilledOnly = std::optional<bool>(false), .excludeRefunded = true});
    EXPECT_EQ(summariseFilter(all),
        "channels Online/Shop, staff Ada/Bea, categories Gin, vendors Kestrel, search \"sloe\", excluding refunded")
        << "only fulfilled only is worded";
}

TEST(SalesReportTexts, EmailSubjectAndBody)
{
    const DateRange april{{2025, 4, 1}, {2025, 4, 30}};
    SalesReport report;
    // Only the totals are filled in, as the body needs no rows; 123456 pence must come out with
    // its thousands comma.
    report.totals.revenuePence = 123456;
    report.totals.units = 42;
    report.totals.orders = 7;
    EXPECT_EQ(salesReportEmailSubject(SalesDimension::stream, april), "Sales report by Channel \u2014 1 Apr 2025 to 30 Apr 2025");
    EXPECT_EQ(salesReportEmailBody(SalesDimension::stream, april, report),
        "The sales report is attached.\n\nPeriod: 1 Apr 2025 \u2013 30 Apr 2025\nBreakdown: by Channel\n"
        "Revenue (inc VAT): \u00a31,234.56\nUnits: 42   Orders: 7");
}

} // namespace
