/*
 * Checks the lookup from icon names to code points in the Material font, and the generated table
 * of names and code points. Known names are compared with fixed code points, then the fallbacks
 * for outlined and unknown names are tried, and last the table's own order is checked.
 */
#include "design/material_icons.h"

#include <material_icon_table.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

using namespace ravelin;

namespace {

// Code points as the font's own list gives them.
struct Drawn {
    const char* name;
    char32_t codePoint;
};

} // namespace

TEST(MaterialIcons, EveryNameTheScreensPassIsDrawnWithItsOwnGlyph)
{
    const Drawn names[] = {{"wine_bar", 0xf1e8}, {"undo", 0xe166}, {"sort", 0xe164}, {"clear_all", 0xe0b8},
        {"star", 0xe838}, {"play_arrow", 0xe037}, {"restore", 0xe8b3}, {"shuffle", 0xe043}, {"clear", 0xe14c},
        {"autorenew", 0xe863}, {"system_update", 0xe62a}, {"connected_tv", 0xe998}, {"tv_off", 0xe647},
        {"lock_clock", 0xef57}, {"date_range", 0xe916}, {"add_link", 0xe178}, {"category", 0xe574},
        {"check_circle", 0xe86c}, {"error", 0xe000}, {"web", 0xe051}};
    for (const Drawn& icon : names)
        EXPECT_EQ(materialCodePoint(QString::fromLatin1(icon.name)), icon.codePoint) << icon.name;
}

TEST(MaterialIcons, OutlinedNamesTakeTheFilledGlyphAndUnknownOnesThePageIcon)
{
    // An "_outlined" name without a glyph of its own shares the filled one, while "info_outline"
    // has its own code point. Unknown and empty names both give 0xe051, the glyph of "web".
    EXPECT_EQ(materialCodePoint(QStringLiteral("point_of_sale_outlined")), materialCodePoint(QStringLiteral("point_of_sale")));
    EXPECT_EQ(materialCodePoint(QStringLiteral("info_outline")), 0xe88fU) << "the font's own outline glyph";
    EXPECT_EQ(materialCodePoint(QStringLiteral("no_such_icon")), 0xe051U);
    EXPECT_EQ(materialCodePoint(QString()), 0xe051U);
}

TEST(MaterialIcons, TheTableHoldsEachNameOnceInOrder)
{
    const auto& table = material_icons::kCodePoints;
    // The size check stops the test at once if the table is nearly empty, when the loop below
    // would prove little.
    ASSERT_GT(std::size(table), 2000U);
    // Strictly less than, by byte order, proves two things at once: the names are sorted, and no
    // name appears twice.
    for (std::size_t i = 1; i < std::size(table); ++i)
        EXPECT_LT(std::strcmp(table[i - 1].name, table[i].name), 0) << table[i].name;
}
