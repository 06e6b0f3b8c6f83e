/*
 * Checks how new selling prices are chosen, previewed, confirmed and reported. Typed text becomes
 * a number, customPriceApplies decides whether it may be used, and the preview and the priced rows
 * must then show the same price for it. A price comes from a margin on the cost or is typed
 * directly; a row for which no price of at least a penny results is left out. The remaining tests
 * cover which rows a selection holds and the texts shown before and after an update.
 */
#include "utils/pricing/price_updates.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pricing;

namespace {

// Costs are in ten-thousandths of a pound, so 100'000 is 10.00, while prices are in pence. The id
// goes into the title as well, so the confirmation text shows which row a line came from.
PricingRow row(const QString& id, std::optional<qint64> costTenThousandths, qint64 pricePence = 1500,
    const QString& variantTitle = {})
{
    PricingRow r;
    r.productId = QStringLiteral("p-") + id;
    r.variantId = id;
    r.title = QStringLiteral("Gin ") + id;
    r.variantTitle = variantTitle;
    r.costTenThousandths = costTenThousandths;
    r.pricePence = pricePence;
    return r;
}

} // namespace

TEST(PriceUpdates, TypedNumbersTakeDigitsAndOnePointOnly)
{
    // Stricter than a general number parser, which would take nan, inf, 1e3 and +5. A blank before
    // the digits is refused too, so nothing is trimmed here.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"30", 30}, {"30.0", 30}, {"19.5", 19.5}, {".5", 0.5}, {"7.", 7}, {"0", 0}, {"", std::nullopt},
        {".", std::nullopt}, {"abc", std::nullopt}, {"1e3", std::nullopt}, {"nan", std::nullopt},
        {"inf", std::nullopt}, {"-5", std::nullopt}, {"+5", std::nullopt}, {"1.2.3", std::nullopt},
        {" 5", std::nullopt}, {"0x10", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(typedNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(PriceUpdates, DialogPreviewAndApplyFollowTheTypedValue)
{
    const PricingRow costed = row(QStringLiteral("a"), 100'000); // cost 10.00
    const PricingRow uncosted = row(QStringLiteral("b"), std::nullopt);
    // A margin has to lie above 0 and below 100, as at 100 the price would divide by 0. A manual
    // price has no such upper limit, so 150 applies there. At 30% a cost of 10.00 sells for 10 /
    // 0.7 * 1.2 = 17.14. Text that does not apply shows a dash.
    const struct {
        bool manual;
        const char* text;
        bool applies;
        const char* preview;
    } cases[] = {{false, "30", true, "£17.14"}, {false, "30.0", true, "£17.14"}, {false, "100", false, "—"},
        {false, "0", false, "—"}, {false, "abc", false, "—"}, {false, "1e3", false, "—"}, {false, "nan", false, "—"},
        {false, "-5", false, "—"}, {true, "19.5", true, "£19.50"}, {true, "0", false, "—"}, {true, "150", true, "£150.00"},
        {true, "1e3", false, "—"}};
    for (const auto& c : cases) {
        const std::optional<double> value = typedNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(customPriceApplies(c.manual, value), c.applies) << c.text;
        EXPECT_EQ(customPricePreview(costed, c.manual, value), QString::fromUtf8(c.preview)) << c.text;
    }
    // Without a cost a margin has nothing to work from, and the preview says so instead of showing
    // the dash; a manual price needs no cost.
    EXPECT_EQ(customPricePreview(uncosted, false, 30.0), QStringLiteral("no cost data"));
    EXPECT_EQ(customPricePreview(uncosted, true, 19.5), QStringLiteral("£19.50"));
}

TEST(PriceUpdates, CustomPricesSkipRowsWithoutCostOnlyByMargin)
{
    const QList<PricingRow> rows{row(QStringLiteral("a"), 100'000), row(QStringLiteral("b"), std::nullopt)};
    // The flag chooses between a manual price and a margin. By margin, row b has no cost and drops
    // out of the list instead of being priced at 0.
    const QList<PricedRow> byMargin = customPricedRows(rows, {false, 30});
    ASSERT_EQ(byMargin.size(), 1);
    EXPECT_EQ(byMargin[0].pricePence, 1714);
    const QList<PricedRow> manual = customPricedRows(rows, {true, 19.5});
    ASSERT_EQ(manual.size(), 2);
    EXPECT_EQ(manual[0].pricePence, 1950);
    EXPECT_EQ(manual[1].pricePence, 1950);
    // The bulk action equals a margin of 30, so it must match the 1714 above.
    const QList<PricedRow> bulk = bulkPricedRows(rows);
    ASSERT_EQ(bulk.size(), 1);
    EXPECT_EQ(bulk[0].pricePence, 1714);
}

TEST(PriceUpdates, MarginPricesAreWholePenceHalvesAwayFromZeroAndNeverBelowAPenny)
{
    // The price is cost / (1 - margin) * 1.2. A tie such as 3.015 has no exact double, so a sum in
    // doubles could land on either side of it; the exact result must go up to 302. The tiny cost
    // of 0.0001 comes to 0.017 pence, which rounds to 0 and so is no price. At 99.99% the divisor
    // is 0.0001, making 120,000.00 from 10.00.
    const struct {
        const char* name;
        std::optional<qint64> cost; // ten-thousandths
        double margin;
        std::optional<qint64> pence;
    } cases[] = {
        {"10.00 at 30 is 17.14", 100'000, 30, 1714},
        {"1.0050 at 60 is exactly 3.015: 3.02", 10'050, 60, 302},
        {"0.9950 at 60 is exactly 2.985: 2.99", 9'950, 60, 299},
        {"0.0125 at 20 is exactly 0.01875: 0.02", 125, 20, 2},
        {"2.0625 at 50 is exactly 4.95", 20'625, 50, 495},
        {"a margin with decimals, 12.5 on 7.00", 70'000, 12.5, 960},
        {"a cost of 0.00 is no cost", 0, 30, std::nullopt},
        {"a negative cost is no cost", -5'000, 30, std::nullopt},
        {"a price under a penny is none", 1, 30, std::nullopt},
        {"a margin of 99.99", 100'000, 99.99, 12'000'000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(priceForMarginPence(c.cost, c.margin), c.pence) << c.name;
}

TEST(PriceUpdates, NoActionOrDialogOffersAPriceBelowAPenny)
{
    // A recorded cost of 0 is not the same as a missing one, but a margin on it would give a price
    // of 0, so it must be skipped likewise.
    const PricingRow free = row(QStringLiteral("free"), 0, 1500);
    const PricingRow costed = row(QStringLiteral("costed"), 100'000);
    const QList<PricingRow> rows{free, costed};
    const QSet<QString> both{QStringLiteral("free"), QStringLiteral("costed")};
    // A manual price is judged after rounding to pence: 0.004 is 0.4p and becomes 0, so no row is
    // written, while 0.005 is half a penny and becomes 1p for both rows, the one costing 0
    // included.
    const struct {
        const char* name;
        QList<PricedRow> priced;
        QStringList ids;
        QList<qint64> pence;
    } cases[] = {
        {"30 % skips the 0.00 cost", bulkPricedRows(rows), {"costed"}, {1714}},
        {"30 % selection skips the 0.00 cost", bulkPricedRows(selectedRows(rows, {0, 1}, both, true)), {"costed"}, {1714}},
        {"a margin skips the 0.00 cost", customPricedRows(rows, {false, 30}), {"costed"}, {1714}},
        {"manual 0.004 writes nothing", customPricedRows(rows, {true, 0.004}), {}, {}},
        {"manual 0.005 is a penny", customPricedRows(rows, {true, 0.005}), {"free", "costed"}, {1, 1}},
    };
    for (const auto& c : cases) {
        // Ids and prices are compared as two lists, so the order of the rows and their number are
        // checked too.
        QStringList ids;
        QList<qint64> pence;
        for (const PricedRow& priced : c.priced) {
            ids.append(priced.row.variantId);
            pence.append(priced.pricePence);
        }
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(pence, c.pence) << c.name;
    }

    // The dialog has to agree with the list above: what would write nothing may not be applied and
    // shows no price.
    const struct {
        const char* name;
        bool manual;
        const char* text;
        bool applies;
        const char* preview;
    } typed[] = {{"manual 0.004 rounds to 0p", true, "0.004", false, "—"},
        {"manual 0.005 rounds to 1p", true, "0.005", true, "£0.01"},
        {"manual 0.01", true, "0.01", true, "£0.01"}};
    for (const auto& c : typed) {
        const std::optional<double> value = typedNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(customPriceApplies(c.manual, value), c.applies) << c.name;
        EXPECT_EQ(customPricePreview(costed, c.manual, value), QString::fromUtf8(c.preview)) << c.name;
    }
    EXPECT_EQ(customPricePreview(free, false, 30.0), QStringLiteral("no cost data"));
}

TEST(PriceUpdates, SelectionKeepsFilteredSelectedRowsInListOrder)
{
    const QList<PricingRow> rows{row(QStringLiteral("a"), 100'000), row(QStringLiteral("b"), std::nullopt),
        row(QStringLiteral("c"), 50'000), row(QStringLiteral("d"), 50'000)};
    const QSet<QString> selected{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")};
    const QList<qsizetype> filtered{0, 1, 2}; // "d" is hidden by a filter
    // Reduces rows to their ids, since the order and the choice are what matter here.
    const auto ids = [](const QList<PricingRow>& chosen) {
        QStringList out;
        for (const PricingRow& r : chosen)
            out.append(r.variantId);
        return out;
    };
    // The last argument leaves out rows without a cost: b goes when it is true and stays when it
    // is false. Row c is visible but not selected, d is selected but hidden, and both are out
    // either way.
    EXPECT_EQ(ids(selectedRows(rows, filtered, selected, true)), QStringList{QStringLiteral("a")});
    EXPECT_EQ(ids(selectedRows(rows, filtered, selected, false)), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(PriceUpdates, ConfirmationListsFiveLinesThenHowManyMore)
{
    QList<PricingRow> rows;
    // Only row 0 has a variant title, so the dash before a size must appear in its line and
    // nowhere else.
    for (int i = 0; i < 7; ++i)
        rows.append(row(QString::number(i), 100'000, 1500, i == 0 ? QStringLiteral("70cl") : QString()));
    // Seven rows give five lines and 7 - 5 = 2 more.
    const QString text = bulkConfirmText(rows);
    EXPECT_EQ(text,
        QStringLiteral("Set 7 variants to their 30% margin suggested price?\n\n"
                       "• Gin 0 — 70cl → £17.14\n• Gin 1 → £17.14\n• Gin 2 → £17.14\n• Gin 3 → £17.14\n"
                       "• Gin 4 → £17.14\n…and 2 more"));
    // One row needs the singular and has no closing line about more.
    EXPECT_EQ(bulkConfirmText(rows.mid(0, 1)),
        QStringLiteral("Set 1 variant to their 30% margin suggested price?\n\n• Gin 0 — 70cl → £17.14"));
}

TEST(PriceUpdates, MessagesCountWhatWasWritten)
{
    // The arguments are the prices written, the prices wanted, whether labels were queued, and an
    // error if there was one.
    EXPECT_EQ(priceUpdateMessage(7, 7, true, std::nullopt), QStringLiteral("7 prices updated"));
    EXPECT_EQ(priceUpdateMessage(1, 1, true, std::nullopt), QStringLiteral("1 price updated"));
    // A failure part of the way keeps the count, so the user learns that 2 prices did change and
    // that their labels follow.
    EXPECT_EQ(priceUpdateMessage(2, 5, true, QStringLiteral("Price update failed: refused")),
        QStringLiteral("Update failed: Price update failed: refused (2 of 5 prices updated, their labels queued)"));
    // With nothing written there is no bracket, as there is no partial work to report.
    EXPECT_EQ(priceUpdateMessage(0, 5, false, QStringLiteral("Not connected to Shopify")),
        QStringLiteral("Update failed: Not connected to Shopify"));
    // An error can come even when every price was written, here without queued labels; the bracket
    // depends on something having been written, not on something being left over.
    EXPECT_EQ(priceUpdateMessage(1, 1, false, QStringLiteral("refused")),
        QStringLiteral("Update failed: refused (1 of 1 prices updated, no labels queued)"));
}
