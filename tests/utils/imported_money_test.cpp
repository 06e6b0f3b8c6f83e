/*
 * Reads money cells as they come from imported sheets and checks the three possible outcomes: an
 * amount, an empty cell, or a refusal that quotes the cell.
 */
#include "utils/imported_money.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(ImportedMoney, CommasSeparateOnlyThousandsAndEverythingElseIsRefusedWithItsReason)
{
    struct Row {
        const char* cell;
        std::optional<qint64> pence; // none: refused, or empty when `empty`
        bool empty = false;
    };
    // A pound sign, GBP in either case, blanks and the Unicode minus are accepted around the
    // digits. "12.500" is 1250 because its third decimal is zero. "12,50" and "12,5" are refused
    // and not taken as decimals, since a guess could be wrong by a factor of a hundred.
    const Row rows[] = {
        {"12.50", 1250},
        {" £1,250.00 ", 125000},
        {"1,250", 125000},
        {"12,345,678.9", 1234567890},
        {"GBP 40", 4000},
        {"gbp40.5", 4050},
        {"£1 250", 125000},
        {".5", 50},
        {"-12.50", -1250},
        {"\u221212.50", -1250},
        {"12.500", 1250},
        {"0", 0},
        {"", std::nullopt, true},
        {" £ ", std::nullopt, true},
        {"12,50", std::nullopt},
        {"12,5", std::nullopt},
        {"1,25,000", std::nullopt},
        {"1.234,50", std::nullopt},
        {"1,2345.00", std::nullopt},
        {",500", std::nullopt},
        {"12.50.1", std::nullopt},
        {"1e3", std::nullopt},
        {"ten", std::nullopt},
        {"--5", std::nullopt},
        {"1234567890", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cell);
        const imported_money::Reading read = imported_money::read(QString::fromUtf8(row.cell));
        // Checked for refused cells too, so that a refusal is never mistaken for a blank.
        EXPECT_EQ(read.isEmpty(), row.empty);
        if (row.pence) {
            ASSERT_TRUE(read.amount);
            EXPECT_EQ(imported_money::penceOf(*read.amount), row.pence);
        } else if (!row.empty) {
            EXPECT_TRUE(read.isRefused());
            EXPECT_TRUE(read.refusal.startsWith(u'"' + QString::fromUtf8(row.cell).trimmed() + u'"'))
                << read.refusal.toStdString();
        }
    }
    EXPECT_EQ(imported_money::read(u"12,50").refusal,
        "\"12,50\" is not an amount: a comma may only separate thousands, in groups of three before the point (1,250.00).");
    // 12.505 is a valid amount but not a whole number of pence, so reading succeeds and only the
    // conversion gives nothing.
    EXPECT_EQ(imported_money::penceOf(*imported_money::read(u"12.505").amount), std::nullopt);
}
