#include "platform/box_store.h"
#include "services/online_store/catalogue_cache.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin;

namespace {

// The catalogue a read hands out is held by the reader and the cache alone: once both
// let it go its records go at once, on the reader's thread then and there, not at a
// later turn of its event loop in the middle of other work.
TEST(CatalogueCache, ARecordReadGoesWhenTheReaderAndTheCacheLetItGo)
{
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    test::await(boxes.open(QStringLiteral("products_cache")));
    const platform::Box box = boxes.box(QStringLiteral("products_cache"));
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

} // namespace
