/*
 * Checks the mark-up calculator: typed text is cut down to a plain amount, read as hundredths, and
 * then used as the cost or the mark-up of a price. Everything is in whole numbers: money in pence,
 * mark-ups in hundredths of a percent, so 2000 is 20%.
 */
#include "utils/pence.h"
#include "utils/pricing/markup.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::markup;

namespace {

TEST(Markup, PricesForAMarkupOnCost)
{
    // A result lists the price before VAT, the VAT, the price with VAT and the mark-up. 10.01 at
    // 12.5% is 1126.125, rounded to 1126; its VAT rounds to 225 and the two add up to 1351. A cost
    // of 0 gives no result, but a mark-up of 0 is a real choice and gives one.
    const struct {
        const char* name;
        std::optional<qint64> cost;
        std::optional<qint64> markup;
        std::optional<MarkupResult> expected;
    } cases[] = {
        {"10 at 20 %", 1000, 2000, MarkupResult{1200, 240, 1440, 200}},
        {"10 at 10 %", 1000, 1000, MarkupResult{1100, 220, 1320, 100}},
        {"10 at 30 %", 1000, 3000, MarkupResult{1300, 260, 1560, 300}},
        {"a custom 0 % on 8", 800, 0, MarkupResult{800, 160, 960, 0}},
        {"12.5 % on 10.01: each figure to the penny, inc VAT their sum", 1001, 1250, MarkupResult{1126, 225, 1351, 125}},
        {"halves go up", 5, 1000, MarkupResult{6, 1, 7, 1}},
        {"a thousand pounds and more", 150000, 1000, MarkupResult{165000, 33000, 198000, 15000}},
        {"no cost", std::nullopt, 2000, std::nullopt},
        {"a cost of 0", 0, 2000, std::nullopt},
        {"no custom mark-up", 1000, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(markupOn(c.cost, c.markup), c.expected);
    }
    // The largest amounts a field takes stay within the money rules' range.
    const std::optional<MarkupResult> huge = markupOn(99999999999, 99999999999);
    ASSERT_TRUE(huge.has_value());
    EXPECT_EQ(huge->exVatPence, pence::kMost);
    EXPECT_EQ(huge->incVatPence, pence::kMost);
}

TEST(Markup, TypedAmountsKeepDigitsOnePointAndTwoDecimals)
{
    // Text is kept up to the first character that does not fit, so 12.345 loses its third decimal
    // without rounding and 1e3 becomes 1. A lone point may stay while typing goes on but has no
    // value, and 1000000000 is kept though too large to be read.
    const struct {
        const char* typed;
        const char* kept;
        std::optional<qint64> hundredths;
    } cases[] = {
        {"12.34", "12.34", 1234},
        {"12.345", "12.34", 1234},
        {"12.3.", "12.3", 1230},
        {"12.", "12.", 1200},
        {".5", ".5", 50},
        {".", ".", std::nullopt},
        {"", "", std::nullopt},
        {"007.10", "007.10", 710},
        {"a12", "", std::nullopt},
        {"-5", "", std::nullopt},
        {"1e3", "1", 100},
        {"1,000", "1", 100},
        {"inf", "", std::nullopt},
        {"nan", "", std::nullopt},
        {"1000000000", "1000000000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString kept = keptAmountText(QString::fromUtf8(c.typed));
        EXPECT_EQ(kept, QString::fromUtf8(c.kept));
        // Reads the kept text, not the typed one, so both functions have to agree on what is left.
        EXPECT_EQ(hundredthsOf(kept), c.hundredths);
    }
}

TEST(Markup, ThePillWritesTheShortestNumber)
{
    // Zeros at the end are dropped, and the point with them: 1500 hundredths is 15 and 1250 is
    // 12.5.
    EXPECT_EQ(markupLabel(1500), "15%");
    EXPECT_EQ(markupLabel(1250), "12.5%");
    EXPECT_EQ(markupLabel(0), "0%");
    EXPECT_EQ(markupLabel(1), "0.01%");
}

} // namespace
