#include "platform/box_store.h"
#include "services/online_store/catalogue_cache.h"
#include "services/online_store/catalogue_updates.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin;

namespace {

// The cache's box in a home of its own.
struct CacheBox {
    QTemporaryDir home;
    platform::BoxStore boxes;

    CacheBox()
    {
        boxes.init(home.path());
        test::await(boxes.open(QStringLiteral("products_cache")));
    }
    platform::Box box() { return boxes.box(QStringLiteral("products_cache")); }
};

// The catalogue a read hands out is held by the reader and the cache alone: once both
// let it go its records go at once, on the reader's thread then and there, not at a
// later turn of its event loop in the middle of other work.
TEST(CatalogueCache, ARecordReadGoesWhenTheReaderAndTheCacheLetItGo)
{
    CacheBox home;
    const platform::Box box = home.box();
    ShopifyProduct gin;
    gin.id = QStringLiteral("gid://shopify/Product/1");
    gin.title = QStringLiteral("Kestrel Gin");
    ProductVariant bottle;
    bottle.id = QStringLiteral("gid://shopify/ProductVariant/1");
    gin.variants = {bottle};
    test::await(CatalogueCache(box).write({makeProductRecord(gin)}));

    std::weak_ptr<const ShopifyProduct> record;
    {
        CatalogueCache cache(box);
        const CachedCatalogue read = test::await(cache.read());
        ASSERT_EQ(read.all.size(), 1);
        EXPECT_EQ(read.all.first()->title, gin.title);
        record = read.all.first();
    }
    EXPECT_TRUE(record.expired());
}

// A read made over many runs of rows derives, run by run, what a whole write derives at
// once: each record's place in the index and in the bar filter's lists, and the lists.
TEST(CatalogueCache, AReadOverManyRunsDerivesWhatTheWholeCatalogueDoes)
{
    CacheBox home;
    const platform::Box box = home.box();
    // About a megabyte of rows; every third product is the bar's, and products have one
    // to three variants.
    Catalogue written;
    for (int i = 0; i < 1'000; ++i) {
        ShopifyProduct p;
        p.id = QStringLiteral("gid://shopify/Product/%1").arg(i);
        p.title = QStringLiteral("Kestrel Gin No. %1").arg(i);
        if (i % 3 == 0)
            p.tags = {QStringLiteral("bar")};
        p.descriptionHtml = QString(900, QLatin1Char('a' + i % 26));
        for (int v = 0; v <= i % 3; ++v) {
            ProductVariant variant;
            variant.id = QStringLiteral("gid://shopify/ProductVariant/%1-%2").arg(i).arg(v);
            variant.inventoryItemId = QStringLiteral("gid://shopify/InventoryItem/%1-%2").arg(i).arg(v);
            p.variants.append(variant);
        }
        written.append(makeProductRecord(p));
    }
    test::await(CatalogueCache(box).write(written));

    CatalogueCache cache(box);
    const CachedCatalogue read = test::await(cache.read());
    ASSERT_EQ(read.all.size(), written.size());
    for (qsizetype at = 0; at < written.size(); ++at) {
        SCOPED_TRACE(at);
        ASSERT_EQ(*read.all[at], *written[at]);
        const QList<qsizetype> here{at};
        EXPECT_EQ(read.index->productsWithId(written[at]->id), here);
        for (const ProductVariant& v : written[at]->variants) {
            EXPECT_EQ(read.index->productsWithVariant(v.id), here);
            EXPECT_EQ(read.index->productsWithItem(v.inventoryItemId), here);
        }
    }
    EXPECT_EQ(read.barPositions->size(), written.size());
    for (const BrindleBarMode mode : {BrindleBarMode::nonBrindleBar, BrindleBarMode::brindleBarOnly, BrindleBarMode::all}) {
        SCOPED_TRACE(int(mode));
        const Catalogue shown = read.shown(mode);
        EXPECT_EQ(shown, applyBarFilter(read.all, mode));
        for (qsizetype at = 0; at < read.all.size(); ++at)
            EXPECT_EQ(read.barPositions->shownAt(at, mode), shown.indexOf(read.all[at]));
    }
    EXPECT_EQ(read.barOnly.size(), 334);
}

} // namespace
