/*
 * Holds TillSearchIndex to the answers of linearTillSearch, which walks the whole list, so that
 * the index may change how it searches but not what it finds. The tests build a catalogue through
 * indexedProduct, make an index over it for a shop and a bar location, and compare the rows found
 * with and without the in-stock filter. A hand-written table pins the expected titles themselves,
 * and the last test holds a patched index to one rebuilt from the changed catalogue.
 */
#include "services/pos/till_search_index.h"
#include "support/core/till_search_reference.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QString kShop = QStringLiteral("gid://shopify/Location/1");
const QString kBar = QStringLiteral("gid://shopify/Location/2");

struct Stock {
    qint64 shop = 0;
    qint64 bar = 0;
    bool tracked = true;
};

ProductRecord indexedProduct(const QString& title, Stock stock = {}, const QString& sku = QString())
{
    ShopifyProduct p;
    // The ids come from the title, so a record made again under the same title stands for the same
    // product with new stock.
    p.id = "gid://shopify/Product/" + title;
    p.title = title;
    ProductVariant v;
    v.id = "gid://shopify/ProductVariant/" + title;
    v.sku = sku;
    v.tracked = stock.tracked;
    // Both quantities of a level get the same number, so no test depends on which of the two is
    // read.
    v.inventoryLevels = {{kShop, "Shop", stock.shop, stock.shop}, {kBar, "Bar", stock.bar, stock.bar}};
    p.variants = {v};
    return makeProductRecord(p);
}

// Titles with what the lower-casing of each side must agree on: accents, a capital
// that lower-cases to two code units (İ), Greek capitals, a character outside the
// basic plane (two code units) and blanks.
Catalogue fixture()
{
    // The order matters: later tests name rows by number, such as 4 for the gift card and 5 for
    // the Negroni, and expected titles are listed in this order.
    return {
        indexedProduct("Kestrel Gin 70cl", {.shop = 4}, "KG-70"),
        indexedProduct("Château Margaux 2015", {.shop = 0}),
        indexedProduct("ÉCLAT Rosé", {.shop = 2}),
        indexedProduct("İstanbul Rakı", {.shop = 1}),
        indexedProduct("Gift Card", {.tracked = false}),
        indexedProduct("Brindle's Bar Negroni", {.shop = 0, .bar = 3}),
        indexedProduct("Ward Rum", {.shop = -2}),
        indexedProduct("ΣΟΦΙΑ Ouzo", {.shop = 1}),
        indexedProduct("Gin 🍸 Fizz", {.shop = 5}),
        indexedProduct("Glen Ross  Whisky", {.shop = 0}),
    };
}

std::vector<QString> titlesAt(const Catalogue& products, const std::vector<int>& rows)
{
    std::vector<QString> titles;
    for (int row : rows)
        titles.push_back(products[row]->title);
    return titles;
}

TEST(TillSearchIndex, FindsWhatTheWalkOverTheListFinds)
{
    const Catalogue products = fixture();
    // Holds pairs that differ only in case, a text of blanks alone, and fragments that span a
    // double blank or a symbol of two code units. The small i with a combining dot is what İ
    // lower-cases to.
    const char* searches[] = {"", "g", "G", "gi", "gin", "GIN", "gin ", " gin", "gin 7", "kestrel gin 70cl",
        "kestrel gin 70cl!", "châ", "CHÂTEAU", "chateau", "é", "É", "rosé", "ı", "i", "İ", "i̇", "σ", "ΣΟΦ", "σοφια",
        "🍸", "n 🍸 f", "  ", "ss  w", "x", "zz", "kg-70", "'s bar", "a"};
    const std::optional<QString> shops[] = {kShop, std::nullopt};
    for (const std::optional<QString>& shop : shops) {
        const TillSearchIndex index(products, shop, kBar);
        for (const char* search : searches) {
            for (bool inStock : {false, true}) {
                const QString text = QString::fromUtf8(search);
                EXPECT_EQ(index.search(text, inStock), test::linearTillSearch(products, text, inStock, shop, kBar))
                    << "search \"" << search << "\", in stock " << inStock << ", shop " << shop.has_value();
            }
        }
    }
}

TEST(TillSearchIndex, TitleOnlyAsTypedWithStockUnknownKept)
{
    const Catalogue products = fixture();
    const TillSearchIndex index(products, kShop, kBar);
    struct Row {
        const char* name;
        const char* search;
        bool inStock;
        std::vector<QString> titles;
    };
    // In the last row three of the ten products drop out: two with 0 at the shop, and Ward Rum
    // with -2. The Negroni also has 0 at the shop but stays because of its 3 at the bar.
    const Row rows[] = {
        {"any case, catalogue order", "GIN", false, {"Kestrel Gin 70cl", "Gin 🍸 Fizz"}},
        {"a trailing blank is searched", "gin ", false, {"Kestrel Gin 70cl", "Gin 🍸 Fizz"}},
        {"a trailing blank inside no title", "fizz ", false, {}},
        {"a SKU is not searched", "kg-70", false, {}},
        {"gift card by its title", "gift card", false, {"Gift Card"}},
        {"accents lower-cased", "CHÂTEAU", false, {"Château Margaux 2015"}},
        {"none at the shop is hidden, unknown stock stays, the bar product counts the bar", "", true,
            {"Kestrel Gin 70cl", "ÉCLAT Rosé", "İstanbul Rakı", "Gift Card", "Brindle's Bar Negroni", "ΣΟΦΙΑ Ouzo",
                "Gin 🍸 Fizz"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(titlesAt(products, index.search(QString::fromUtf8(row.search), row.inStock)), row.titles) << row.name;
    EXPECT_EQ(index.stockCount(0), 4);
    EXPECT_EQ(index.stockCount(4), std::nullopt) << "no variant tracked";
    EXPECT_EQ(index.stockCount(5), 3) << "a bar product at the bar location";
    EXPECT_EQ(TillSearchIndex(products, std::nullopt, kBar).stockCount(0), std::nullopt) << "no shop location";
}

// Many titles from a small alphabet with capitals, accents and blanks, some longer than
// the index places fragments in, searched by every fragment of some titles, by long
// stretches of the long ones and by random texts: the index answers as the walk.
TEST(TillSearchIndex, AgreesWithTheWalkOnGeneratedTitles)
{
    const QString alphabet = QString::fromUtf8("abcAB éÉøİı🍸");
    // The fixed seed gives the same numbers on each run, so a mismatch can be reproduced. An added
    // draw shifts the ones after it.
    QRandomGenerator random(19);
    const auto text = [&](int length) {
        QString out;
        for (int i = 0; i < length; ++i) {
            // Draws a code unit, not a character: a draw on the second half of the symbol steps
            // back to its first, and both halves are then taken. The text can therefore hold more
            // code units than length.
            int at = random.bounded(int(alphabet.size()));
            if (alphabet.at(at).isLowSurrogate())
                --at;
            out += alphabet.mid(at, alphabet.at(at).isHighSurrogate() ? 2 : 1);
        }
        return out;
    };
    Catalogue products;
    for (int i = 0; i < 300; ++i)
        products.append(indexedProduct(text(random.bounded(1, 14)), {.shop = random.bounded(-1, 3)}));
    for (int i = 0; i < 40; ++i)
        products.append(indexedProduct(text(random.bounded(56, 90)), {.shop = random.bounded(-1, 3)}));
    const TillSearchIndex index(products, kShop, kBar);
    std::vector<QString> searches;
    for (int p = 0; p < 20; ++p) {
        const QString& title = products[p]->title;
        for (qsizetype at = 0; at < title.size(); ++at) {
            // Counts in code units, so a fragment can start or end inside a surrogate pair; index
            // and walk have to agree on those too.
            for (qsizetype length = 1; at + length <= title.size() && length <= 6; ++length)
                searches.push_back(title.mid(at, length));
        }
    }
    for (int p = 300; p < 310; ++p) {
        const QString& title = products[p]->title;
        // The random bound is exclusive, so the + 1 lets a piece reach the title's last unit: 59
        // units of a title of 60 can start at 0 or 1, and a piece as long as its title starts at
        // 0.
        for (qsizetype length = 4; length <= title.size(); length += 5)
            searches.push_back(title.mid(random.bounded(int(title.size() - length + 1)), length));
    }
    for (int i = 0; i < 300; ++i)
        searches.push_back(text(random.bounded(1, 7)));
    for (const QString& search : searches) {
        for (bool inStock : {false, true}) {
            ASSERT_EQ(index.search(search, inStock), test::linearTillSearch(products, search, inStock, kShop, kBar))
                << search.toStdString() << " in stock " << inStock;
        }
    }
}

// An index patched after records were replaced answers as one made anew from the
// changed catalogue; a changed title or row count needs a new index.
TEST(TillSearchIndex, PatchedAnswersAsRebuilt)
{
    const Catalogue products = fixture();
    const TillSearchIndex index(products, kShop, kBar);
    Catalogue changed = products;
    // Rows 0 and 5 fall to none and row 6 rises from -2 to 3, so the patch has to take rows out of
    // the in-stock answers and also put one in.
    changed[0] = indexedProduct("Kestrel Gin 70cl", {.shop = 0}, "KG-70");
    changed[5] = indexedProduct("Brindle's Bar Negroni", {.shop = 0, .bar = 0});
    changed[6] = indexedProduct("Ward Rum", {.shop = 3});
    const std::optional<TillSearchIndex> patched = index.patched(changed);
    ASSERT_TRUE(patched);
    const TillSearchIndex rebuilt(changed, kShop, kBar);
    for (const char* search : {"", "gin", "ward", "'s bar", "r"}) {
        for (bool inStock : {false, true}) {
            const QString text = QString::fromUtf8(search);
            EXPECT_EQ(patched->search(text, inStock), rebuilt.search(text, inStock)) << search << " in stock " << inStock;
        }
    }
    for (int row = 0; row < int(changed.size()); ++row)
        EXPECT_EQ(patched->stockCount(row), rebuilt.stockCount(row)) << row;
    EXPECT_EQ(patched->products(), changed);
    EXPECT_EQ(index.stockCount(0), 4) << "the index patched from is unchanged";

    Catalogue retitled = products;
    retitled[1] = indexedProduct("Château Lafite 2015");
    EXPECT_FALSE(index.patched(retitled));
    EXPECT_FALSE(index.patched(products.sliced(1)));
}

} // namespace
