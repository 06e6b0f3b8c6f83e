#include "services/online_store/catalogue_cache.h"
#include "services/online_store/catalogue_updates.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

ProductRecord product(const QString& id, const QString& title, const QStringList& tags = {})
{
    ShopifyProduct p;
    p.id = id;
    p.title = title;
    p.tags = tags;
    ProductVariant v;
    v.id = id + QStringLiteral("-v");
    v.inventoryItemId = id + QStringLiteral("-i");
    p.variants = {v};
    return makeProductRecord(p);
}

// What the cache derives agrees with filtering the list and with where each record
// sits in the list shown for each mode; the list it is given, shared with the caller,
// is read where it lies and never copied (two threads read it).
TEST(CachedCatalogue, DerivesTheFilteredListsAndEachRecordsPlace)
{
    const Catalogue all{
        product("p1", "BRINDLE\u2019S  BAR Negroni"),
        product("p2", "Kestrel Gin", {"Gin"}),
        product("p3", "Old Ben Rum", {"  bar "}),
        product("p4", "Harbour Vodka"),
        product("p5", "brindles bar spritz"),
        product("p6", "Barrel Whisky", {"Barrel"}),
    };
    const CachedCatalogue cached = CachedCatalogue::of(all);
    EXPECT_EQ(cached.all, all);
    EXPECT_EQ(cached.all.constData(), all.constData());
    for (const BrindleBarMode mode : {BrindleBarMode::nonBrindleBar, BrindleBarMode::brindleBarOnly, BrindleBarMode::all}) {
        SCOPED_TRACE(int(mode));
        const Catalogue shown = cached.shown(mode);
        EXPECT_EQ(shown, applyBarFilter(all, mode));
        for (qsizetype at = 0; at < all.size(); ++at) {
            const qsizetype place = cached.barPositions->shownAt(at, mode);
            EXPECT_EQ(place, shown.indexOf(all[at]));
        }
    }
    EXPECT_EQ(cached.barOnly.size(), 3);
    EXPECT_EQ(cached.index->productsWithItem("p4-i"), QList<qsizetype>{3});
}

// Each list gives the records the one seen before did not hold at their place, and
// seeing keeps no record alive.
TEST(SeenRecords, GivesWhatAListBroughtSinceTheLastOne)
{
    SeenRecords seen;
    Catalogue list{product("p1", "Kestrel Gin"), product("p2", "Harbour Rum")};
    EXPECT_EQ(seen.freshIn(list), list) << "the first list is all new";
    EXPECT_TRUE(seen.freshIn(list).isEmpty());

    const ProductRecord page = product("p3", "Old Ben Whisky");
    list.append(page);
    EXPECT_EQ(seen.freshIn(list), Catalogue{page}) << "a page appended";

    const std::weak_ptr<const ShopifyProduct> replaced = list[0];
    list[0] = product("p1", "Kestrel Gin");
    EXPECT_EQ(seen.freshIn(list), Catalogue{list[0]}) << "a record replaced";
    EXPECT_TRUE(replaced.expired()) << "the record seen before is not kept";

    list.removeLast();
    EXPECT_TRUE(seen.freshIn(list).isEmpty()) << "a shorter list brings nothing";
    list.append(product("p4", "Ward Brandy"));
    EXPECT_EQ(seen.freshIn(list), Catalogue{list[2]});
}

} // namespace
