/*
 * Builds small in-memory catalogues and checks how bar menus are made from them: which section
 * takes a product type, how a title becomes a menu line, which products are left out and in what
 * order the rest appear. One helper repeats the first-match walk over the default menus, so
 * placement is tested apart from rendering. The rendering tests then pass a config, a catalogue
 * and an optional bar location through renderBarMenus and compare whole line lists.
 */
#include "services/bar/bar_menu_render.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

ProductRecord barProduct(const QString& title, std::optional<QString> type, QList<ProductVariant> variants)
{
    ShopifyProduct product;
    product.id = "gid://shopify/Product/" + title;
    product.title = title;
    product.productType = std::move(type);
    product.variants = std::move(variants);
    return makeProductRecord(product);
}

// An absent count leaves the variant with no stock level, which is a different case from a level
// of zero.
ProductVariant variant(const QString& price, bool tracked, std::optional<qint64> atBar)
{
    ProductVariant v;
    v.price = price;
    v.tracked = tracked;
    if (atBar)
        v.inventoryLevels = {{"bar", "Bar", *atBar, *atBar}};
    return v;
}

// The heading of the first default section that takes the type, or "" for none.
QString placedUnder(const QString& type)
{
    // The order of menus and sections decides the answer, because the walk stops at the first
    // match.
    for (const BarMenuDef& menu : BarMenuConfig::defaults().menus)
        for (const BarMenuSection& section : menu.sections)
            if (sectionMatchesType(section, type))
                return menu.id + "/" + section.heading;
    return {};
}

TEST(BarMenuRender, ATypeGoesToTheFirstSectionWhoseHeadingOrListTakesIt)
{
    struct Row {
        const char* type;
        const char* section;
    };
    const Row rows[] = {
        {"Whisky - Islay", "whisky/Islay"},
        {"Whisky - Islays", "whisky/Islay"},
        {"Whisky - Lowland", "whisky/Lowlands"},
        {"whisky \u2013 speyside", "whisky/Speyside"},
        {"Gin - London Dry", "other/London Dry Gin"},
        {"Vodka - Flavoured", "other/Flavoured Gin"},
        {"Rum - Flavoured", "other/Flavoured Gin"},
        {"Bourbon", "whisky/Bourbon"},
        {"  bourbon  ", "whisky/Bourbon"},
        {"Whisky", ""},
        {"Whisky-Islay", ""},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(placedUnder(row.type), row.section) << row.type;
    // The heading cannot match a rum type, so a hit shows that the section's own list is read,
    // with case and runs of spaces ignored.
    const BarMenuSection listed{std::nullopt, "Speyside", {"Rum   -  Spiced"}};
    EXPECT_TRUE(sectionMatchesType(listed, " rum - spiced"));
}

TEST(BarMenuRender, ALineIsNamedWithoutTheBarsNameAndTheShotMeasure)
{
    EXPECT_EQ(barMenuLineName("Brindle's Bar - Speyside 12 Year Old 40% 2.5cl"), "Speyside 12 Year Old 40%");
    EXPECT_EQ(barMenuLineName("  brindles bar-Gin  25 ML  Tonic "), "Gin Tonic");
    // The bar's name is dropped at the start of a title but kept here in the middle, so its dash
    // stays too. In the next title 12.5cl is kept whole although it ends in 2.5cl.
    EXPECT_EQ(barMenuLineName("Gin at Brindle's Bar - 2.5 cl"), "Gin at Brindle's Bar -");
    EXPECT_EQ(barMenuLineName("Gin 12.5cl"), "Gin 12.5cl");
}

TEST(BarMenuRender, ProductsOutOfBarStockAreLeftOffOnlyWhenTrackedAndABarIsSet)
{
    // Listing the type under Speyside does not move it there: Islay comes earlier and takes it by
    // its heading, so the result has no Speyside section.
    BarMenuConfig config = BarMenuConfig::defaults().withTypeAssignedTo("Whisky - Islay", QString("Speyside"), QString("whisky"));
    const Catalogue products{
        barProduct("Brindle's Bar - Zeta Islay 2.5cl", "Whisky - Islay", {variant("5.50", true, 3)}),
        barProduct("Brindle's Bar - alpha islay", "Whisky - Islays", {variant("4.00", true, 1)}),
        barProduct("Brindle's Bar - Empty Islay", "Whisky - Islay", {variant("6.00", true, 0)}),
        barProduct("Tonic", "Tonics / Mixers / Soft drinks", {variant("2.00", false, std::nullopt)}),
        barProduct("Mystery", std::nullopt, {variant("3.00", true, 2)}),
        barProduct("Another mystery", QString(" "), {variant("3.00", true, 2)}),
        barProduct("Plain Whisky", "Whisky", {variant("3.00", true, 2)}),
        barProduct("Nothing to sell", "Bourbon", {}),
        barProduct("Bad price", "Rye", {variant("n/a", true, 2)}),
    };
    const BarMenusRender atBar = renderBarMenus(config, products, QString("bar"));
    ASSERT_EQ(atBar.menus.size(), 2);
    const BarMenuRender& whisky = atBar.menus[0];
    QStringList headings;
    for (const BarMenuRenderSection& s : whisky.sections)
        headings.append(s.heading);
    EXPECT_EQ(headings, (QStringList{"Islay", "Bourbon", "Rye"})) << "explicit lists and names are one test, in order";
    // Names sort without regard to case, so "alpha" precedes "Zeta" although the catalogue has
    // them the other way round. The tracked product with 0 at the bar is gone.
    EXPECT_EQ(whisky.sections[0].lines, (QList<BarMenuLine>{{"alpha islay", 400}, {"Zeta Islay", 550}}));
    EXPECT_EQ(whisky.sections[0].groupHeading, QString("Scottish Whisky"));
    // A product with no variants still gets a line, with no price, just as an unreadable price
    // does.
    EXPECT_EQ(whisky.sections[1].lines, (QList<BarMenuLine>{{"Nothing to sell", std::nullopt}}));
    EXPECT_EQ(whisky.sections[2].lines, (QList<BarMenuLine>{{"Bad price", std::nullopt}}));
    ASSERT_EQ(atBar.menus[1].sections.size(), 1);
    EXPECT_EQ(atBar.menus[1].sections[0].heading, "Tonics / Mixers / Soft drinks") << "untracked always shows";
    // A missing type and a blank one are counted together, which makes the 2.
    EXPECT_EQ(atBar.unassigned, (QList<UnassignedType>{{"(no type)", 2}, {"Whisky", 1}}));

    const BarMenusRender anywhere = renderBarMenus(config, products, std::nullopt);
    EXPECT_EQ(anywhere.menus[0].sections[0].lines.size(), 3) << "no bar location: stock is not asked";
    EXPECT_EQ(renderBarMenus(config, {}, QString("bar")).menus[0].sections.size(), 0);
}

TEST(BarMenuRender, EqualNamesKeepTheCatalogueOrder)
{
    const Catalogue products{barProduct("Brindle's Bar - Gin", "Gin - London Dry", {variant("4.00", false, std::nullopt)}),
        barProduct("GIN", "Gin - London Dry", {variant("5.00", false, std::nullopt)})};
    const BarMenusRender render = renderBarMenus(BarMenuConfig::defaults(), products, std::nullopt);
    // Both names reduce to the same letters, so the tie must leave them as the catalogue had them;
    // an unstable sort could swap the two prices.
    EXPECT_EQ(render.menus[1].sections[0].lines, (QList<BarMenuLine>{{"Gin", 400}, {"GIN", 500}}));
}

} // namespace
