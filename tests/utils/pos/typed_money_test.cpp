/*
 * Checks how text typed as a sum of money is read: as whole pence, as nothing, or as a refusal
 * with the sentence to show. One table pairs texts with the Reading each must give, and one loop
 * reads every text and compares its pence, its refusal and isEmpty(). The rows share no state, so
 * their order does not matter.
 */
#include "utils/pos/typed_money.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ravelin;
using typed_money::Reading;

namespace {

// The messages are spelt out again here in full, so a change of wording in the reader fails these
// rows until both agree.
const QString kNotAnAmount = "Not an amount — type pounds and pence, such as 12.50.";
const QString kNegative = "An amount cannot be below £0.00.";
const QString kDecimals = "Use at most two digits after the point.";
const QString kTooLarge = "Too large — the till takes at most £1,000,000.00.";

TEST(TypedMoney, EveryTextReadsAsAnAmountNothingOrARefusalWithItsReason)
{
    struct Row {
        QString text;
        Reading reading;
    };
    // A comma groups thousands when three digits follow it, so 1,000 is 100000 pence; before one
    // or two last digits it is the decimal point, so 20,5 is 2050. Uneven grouping such as
    // 12,34,567 is refused. The limit is inclusive: 1000000 passes as 100000000 pence and a penny
    // more does not. Twenty nines do not fit in 64 bits and must still be refused as too large,
    // not wrap round.
    const std::vector<Row> rows = {
        {"", {}},
        {"   ", {}},
        {"20", Reading::amount(2000)},
        {"  £20 ", Reading::amount(2000)},
        {"1,000.50", Reading::amount(100050)},
        {"£1,000.50", Reading::amount(100050)},
        {"£ 1 000", Reading::amount(100000)},
        {"1,000", Reading::amount(100000)},
        {"123,456.78", Reading::amount(12345678)},
        {"1,234,567.89", Reading::refused(kTooLarge)},
        {"20,5", Reading::amount(2050)},
        {"20,50", Reading::amount(2050)},
        {"12.3", Reading::amount(1230)},
        {"1.05", Reading::amount(105)},
        {".5", Reading::amount(50)},
        {"3.", Reading::amount(300)},
        {"0", Reading::amount(0)},
        {"0001", Reading::amount(100)},
        {"1000000", Reading::amount(100000000)},
        {"1,000,000.00", Reading::amount(100000000)},
        {"1000000.01", Reading::refused(kTooLarge)},
        {"12345678", Reading::refused(kTooLarge)},
        {"99999999999999999999", Reading::refused(kTooLarge)},
        {"-5", Reading::refused(kNegative)},
        {"£-5", Reading::refused(kNegative)},
        {"−5", Reading::refused(kNegative)},
        {"12.345", Reading::refused(kDecimals)},
        {"1.005", Reading::refused(kDecimals)},
        {"NaN", Reading::refused(kNotAnAmount)},
        {"nan", Reading::refused(kNotAnAmount)},
        {"inf", Reading::refused(kNotAnAmount)},
        {"1e309", Reading::refused(kNotAnAmount)},
        {"1e3", Reading::refused(kNotAnAmount)},
        {"20p", Reading::refused(kNotAnAmount)},
        {"abc", Reading::refused(kNotAnAmount)},
        {"+5", Reading::refused(kNotAnAmount)},
        {"1.2.3", Reading::refused(kNotAnAmount)},
        {"1..2", Reading::refused(kNotAnAmount)},
        {".", Reading::refused(kNotAnAmount)},
        {"£", Reading::refused(kNotAnAmount)},
        {"£20£", Reading::refused(kNotAnAmount)},
        {"12,34,567", Reading::refused(kNotAnAmount)},
        {"1,2", Reading::amount(120)},
        {"1,23,4", Reading::refused(kNotAnAmount)},
        {"1 2", Reading::refused(kNotAnAmount)},
        {"0x10", Reading::refused(kNotAnAmount)},
        {"1\n.5", Reading::refused(kNotAnAmount)}, // a line break is no digit, even before the end
        {"12,5\n0", Reading::refused(kNotAnAmount)},
        {"٣", Reading::refused(kNotAnAmount)},
    };
    for (const Row& row : rows) {
        const Reading reading = typed_money::read(row.text);
        EXPECT_EQ(reading.pence, row.reading.pence) << row.text.toStdString();
        EXPECT_EQ(reading.refusal, row.reading.refusal) << row.text.toStdString();
        // The expected emptiness is worked out from the row, as neither pence nor a refusal, which
        // tells a blank text from a refused one.
        EXPECT_EQ(reading.isEmpty(), !row.reading.pence && row.reading.refusal.isEmpty()) << row.text.toStdString();
    }
}

} // namespace
