/*
 * Runs tables of typed text through two parsers and compares each result with a number, or with
 * nullopt where the text is refused. parseStockFigure takes 0 to 999999, while parseStockLevel
 * also takes a minus sign, down to -999999.
 */
#include "utils/stock_figure.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(StockFigureTest, AWholeNumberFromZeroToTheStoresLimit)
{
    struct Row {
        const char* text;
        std::optional<qint64> figure;
    };
    // Blanks around the number are dropped, but a sign, a point, an exponent or digits outside
    // ASCII refuse the text.
    const Row rows[] = {
        {"7", 7},
        {" 12 ", 12},
        {"0", 0},
        {"999999", 999999},
        {"1000000", std::nullopt},
        {"5000000000", std::nullopt},
        {"-1", std::nullopt},
        {"2.5", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"1e3", std::nullopt},
        {"+3", std::nullopt},
        {"١٢", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseStockFigure(QString::fromUtf8(row.text)), row.figure);
    }
}

TEST(StockFigureTest, ALevelSetByHandMayBeNegativeWithinTheStoresLimit)
{
    struct Row {
        const char* text;
        std::optional<qint64> level;
    };
    // The limit is on the value, not on the count of digits: a long run of zeros before 42 still
    // gives 42.
    const Row rows[] = {
        {"-3", -3},
        {" 007 ", 7},
        {"-0", 0},
        {"-999999", -999999},
        {"999999", 999999},
        {"000000000000042", 42},
        {"1000000", std::nullopt},
        {"-1000000", std::nullopt},
        {"123456789012", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"- 5", std::nullopt},
        {"--5", std::nullopt},
        {"4-", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseStockLevel(QString::fromUtf8(row.text)), row.level);
    }
}
