/*
 * Feeds the cell readers short texts as they might stand in a supplier's sheet and compares the
 * answers with fixed values. Money, counts, strengths, sizes and packs are read here one text at a
 * time, with no sheet or template around them. A price, count or strength that cannot be read
 * comes back as an empty optional, while a size that is not understood keeps its trimmed text.
 */
#include "utils/suppliers/price_sheet_cells.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// When the last mark is a comma, the digits after it decide its meaning: three make it a thousands
// mark (1,250 is 1250), one or two make it the decimal mark (2,50 is 2.5 and 1,234,56 is 1234.56).
TEST(PriceSheetCells, MoneyReadsEitherDecimalMark)
{
    const struct {
        const char* text;
        std::optional<double> pounds;
    } cases[] = {
        {"£12.50", 12.5},
        {"€ 9.99", 9.99},
        {"$7", 7},
        {"£1,234.50", 1234.5},
        {"1,250", 1250},
        {"1,234,567", 1234567},
        {"2,50", 2.5},
        {"2,5", 2.5},
        {"1.234,50", 1234.5},
        {"1.234.567,89", 1234567.89},
        {"1,234,56", 1234.56},
        {"12.5", 12.5},
        {" 12.50 ", 12.5},
        {"-3.20", -3.2},
        {"12.50 GBP", std::nullopt},
        {"1.2.3", std::nullopt},
        {"£", std::nullopt},
        {"", std::nullopt},
        {"n/a", std::nullopt},
        {"1e999", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> read = readMoney(QString::fromUtf8(c.text));
        // Presence is compared first and a mismatch ends the test, so the values below are
        // dereferenced only when both exist.
        ASSERT_EQ(read.has_value(), c.pounds.has_value());
        if (read) {
            EXPECT_DOUBLE_EQ(*read, *c.pounds);
        }
    }
}

TEST(PriceSheetCells, WholeNumbersStrengthsAndCells)
{
    EXPECT_EQ(readWholeNumber(u"6"), 6);
    EXPECT_EQ(readWholeNumber(u"6.0"), 6);
    EXPECT_EQ(readWholeNumber(u"-2"), -2);
    EXPECT_EQ(readWholeNumber(u"6.5"), std::nullopt);
    EXPECT_EQ(readWholeNumber(u"six"), std::nullopt);
    EXPECT_EQ(readWholeNumber(u"1e300"), std::nullopt) << "beyond what a whole number holds";
    EXPECT_EQ(readAbv(u"40%"), 40);
    EXPECT_EQ(readAbv(u"40 %"), 40);
    EXPECT_EQ(readAbv(u"43.2"), 43.2);
    EXPECT_EQ(readAbv(u"strong"), std::nullopt);
    const QStringList row{" Gin ", "", "x"};
    EXPECT_EQ(cellText(row, 0), u"Gin");
    EXPECT_EQ(cellText(row, 3), u"");
    EXPECT_EQ(cellText(row, -1), u"");
    EXPECT_EQ(cellText(row, std::nullopt), u"");
}

// A bare number counts as litres when small and as centilitres above that: 2 is 200cl but 3 is
// 3cl. Halves round up, so 0.355 litres is 35.5 and then 36cl.
TEST(PriceSheetCells, BottleSizesInCentilitres)
{
    const struct {
        std::optional<QString> text;
        std::optional<QString> size;
    } cases[] = {
        {"70 CL", "70cl"},
        {"1.75L", "175cl"},
        {"35.5cl", "36cl"},
        {"700ml", "70cl"},
        {"0.7 L", "70cl"},
        {"0.7", "70cl"},
        {"1.5", "150cl"},
        {"2", "200cl"},
        {"3", "3cl"},
        {"5", "5cl"},
        {"1 litre", "100cl"},
        {"0.355 litres", "36cl"},
        {"1 Ltr", "100cl"},
        {"00.5", "50cl"},
        {"0cl", "0cl"},
        {" abc ", "abc"},
        {"20 x 5cl", "20 x 5cl"},
        {"70.cl", "70.cl"},
        {"  ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("none").toStdString());
        EXPECT_EQ(normaliseUnitSize(c.text), c.size);
    }
}

TEST(PriceSheetCells, PacksInNames)
{
    const struct {
        const char* name;
        PackInName pack;
    } cases[] = {
        {"Kestrel Gin 6 x 70CL", {6, "70cl"}},
        {"Vodka 12 x 1 litre", {12, "1l"}},
        {"Miniatures 24x5cl case", {24, "5cl"}},
        {"Rum 6 X 0.7L", {6, "0.7l"}},
        {"Aged 12 Years 6 x 70cl", {6, "70cl"}},
        {"Malt 70cl", {}},
        {"6 x bottles", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extractPackFromDescription(QString::fromUtf8(c.name)), c.pack);
    }
}

} // namespace
