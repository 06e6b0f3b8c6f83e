/*
 * Checks the helpers behind adding products to a bar tab: trimming the bar's name from titles,
 * searching the catalogue, summing stock at a location, and counting what a tab already holds. The
 * two builders make products and variants in memory, and a variant's tracked flag and stock level
 * together decide what stockAt can report.
 */
#include "services/bar/bar_tab_lines.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

ProductRecord product(const QString& title, QList<ProductVariant> variants)
{
    auto p = std::make_shared<ShopifyProduct>();
    p->title = title;
    p->variants = std::move(variants);
    return p;
}

ProductVariant tabLineVariant(const QString& id, std::optional<QString> barcode = {}, bool tracked = true, qint64 atBar = 0)
{
    ProductVariant v;
    v.id = id;
    v.barcode = std::move(barcode);
    v.tracked = tracked;
    // A tracked variant gets a level even at 0, so tests can tell "none left" from "not known". An
    // untracked one gets a level just when a count is given.
    if (atBar != 0 || tracked)
        v.inventoryLevels.append({QStringLiteral("bar"), QStringLiteral("Bar"), atBar});
    return v;
}

TEST(BarTabLines, TitlesLoseALeadingBarNameByTheirOwnRule)
{
    // The two functions differ on purpose: the first drops the name in any case but leaves an en
    // dash behind, while the second takes the en dash too and leaves "brindle's bar Rum" alone.
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"Brindle's Bar - Gin 2.5cl", "Gin 2.5cl", "Gin 2.5cl"},
        {"brindle's bar Rum", "Rum", "brindle's bar Rum"},
        {"Brindle's Bar \u2013 Rum", "\u2013 Rum", "Rum"},
        {"Gin by Brindle's Bar", "Gin by Brindle's Bar", "Gin by Brindle's Bar"},
    };
    for (const auto& [title, suggestion, line] : cases) {
        EXPECT_EQ(withoutBarName(title), suggestion) << title.toStdString();
        EXPECT_EQ(barLineTitle(title), line) << title.toStdString();
    }
}

TEST(BarTabLines, ProductsMatchByTitleBarcodeOrSkuAndStockIsSummedOnlyWhenTracked)
{
    const Catalogue all = {product("Brindle's Bar - Gin 2.5cl", {tabLineVariant("g", QString("5012345"))}),
        product("Brindle's Bar - Rum", {tabLineVariant("r")})};
    const auto titles = [](const Catalogue& c) {
        QStringList out;
        for (const ProductRecord& p : c)
            out.append(p->title);
        return out;
    };
    EXPECT_EQ(titles(matchingBarProducts(all, "GIN")), QStringList{"Brindle's Bar - Gin 2.5cl"});
    EXPECT_EQ(titles(matchingBarProducts(all, "2345")), QStringList{"Brindle's Bar - Gin 2.5cl"});
    EXPECT_TRUE(matchingTitles(all, "2345").isEmpty()) << "titles only";
    EXPECT_EQ(matchingBarProducts(all, "").size(), 2);
    EXPECT_TRUE(matchingBarProducts(all, "rum ").isEmpty()) << "the query is not trimmed";

    EXPECT_EQ(stockAt(*product("p", {tabLineVariant("a", {}, true, 0)}), QString("bar")), 0);
    // One tracked variant is enough for the product's stock to be known, and then the untracked
    // variant's level counts as well: 2 + 3 = 5. With no tracked variant, or no location, there is
    // no figure at all.
    EXPECT_EQ(stockAt(*product("p", {tabLineVariant("a", {}, true, 2), tabLineVariant("b", {}, false, 3)}), QString("bar")), 5);
    EXPECT_FALSE(stockAt(*product("p", {tabLineVariant("a", {}, false, 3)}), QString("bar")));
    EXPECT_FALSE(stockAt(*product("p", {tabLineVariant("a", {}, true, 3)}), std::nullopt));

    DraftOrder tab;
    tab.lineItems = {DraftOrderLineItem{"1", "Gin", 2, QString("g")}, DraftOrderLineItem{"2", "Crisps", 4, std::nullopt},
        DraftOrderLineItem{"3", "Gin large", 1, QString("g2")}};
    // Tab lines are matched by variant id across all the product's variants, 2 + 1 = 3, and the
    // line without a variant adds nothing.
    EXPECT_EQ(quantityOnTab(tab, *product("Gin", {tabLineVariant("g"), tabLineVariant("g2")})), 3);
    // 4.35 has no exact binary form, so the product must be rounded; cutting it off could lose a
    // penny.
    EXPECT_EQ(lineValuePence(3, 4.35), 1305);
}

} // namespace
