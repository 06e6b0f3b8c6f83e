#include "services/online_store/catalogue_index.h"
#include "services/online_store/catalogue_cache.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;

namespace {

ProductRecord recordWithVariants(const QString& id, const QStringList& variantIds, const QStringList& itemIds)
{
    ShopifyProduct p;
    p.id = id;
    for (qsizetype v = 0; v < variantIds.size(); ++v) {
        ProductVariant variant;
        variant.id = variantIds[v];
        variant.inventoryItemId = itemIds[v];
        p.variants.append(variant);
    }
    return makeProductRecord(p);
}

// The positions of the products for which `holds` is true, by walking the list.
QList<qsizetype> walked(const Catalogue& products, const std::function<bool(const ShopifyProduct&)>& holds)
{
    QList<qsizetype> out;
    for (qsizetype at = 0; at < products.size(); ++at) {
        if (holds(*products[at]))
            out.append(at);
    }
    return out;
}

// Enough products that many keys are under way at once, with the ids repeated as a
// store's ids should never be: a product listed twice, one variant id twice in one
// product, one id as a product and as a variant elsewhere, and variants without an
// inventory item.
Catalogue catalogueWithRepeats()
{
    Catalogue products;
    for (int i = 0; i < 60; ++i) {
        const QString id = QStringLiteral("gid://shopify/Product/%1").arg(i);
        QStringList variants;
        QStringList items;
        for (int v = 0; v <= i % 3; ++v) {
            variants << QStringLiteral("gid://shopify/ProductVariant/%1-%2").arg(i).arg(v);
            items << (i % 7 == 0 ? QString() : QStringLiteral("gid://shopify/InventoryItem/%1-%2").arg(i).arg(v));
        }
        products.append(recordWithVariants(id, variants, items));
    }
    products.append(products[10]);
    products.append(recordWithVariants("twice", {"same-v", "same-v"}, {"same-i", "other-i"}));
    products.append(recordWithVariants("gid://shopify/ProductVariant/4-0", {"lone-v"}, {"lone-i"}));
    products.append(products[42]);
    return products;
}

// However the index is made (at once, extended in parts, one record at a time, its
// tables apart, as the cache makes it, or copied), every id finds the products that hold it, ascending and each once, and an
// id no product holds finds none.
TEST(CatalogueIndex, FindsEveryProductHoldingEachIdHoweverMade)
{
    const Catalogue products = catalogueWithRepeats();
    CatalogueIndex extended;
    extended.extend(products.first(25), 0);
    extended.extend(products, 25);
    CatalogueIndex oneByOne;
    for (qsizetype at = 0; at < products.size(); ++at)
        oneByOne.add(*products[at], at);
    CatalogueIndex byTables;
    byTables.extend(products, 0, CatalogueIndex::Tables::variants);
    byTables.extend(products.first(30), 0, CatalogueIndex::Tables::products);
    byTables.extend(products, 30, CatalogueIndex::Tables::products);
    const CatalogueIndex whole(products);
    const CatalogueIndex copied = extended;
    const CachedCatalogue cached = CachedCatalogue::of(products);
    const std::vector<std::pair<const char*, const CatalogueIndex*>> indexes{{"whole", &whole},
        {"extended", &extended}, {"one by one", &oneByOne}, {"table by table", &byTables}, {"copied", &copied},
        {"as the cache makes it", cached.index.get()}};

    QStringList keys{"absent", "gid://shopify/Product/600"};
    for (const ProductRecord& p : products) {
        keys << p->id;
        for (const ProductVariant& v : p->variants)
            keys << v.id << v.inventoryItemId;
    }
    for (const auto& [name, index] : indexes) {
        SCOPED_TRACE(name);
        for (const QString& key : keys) {
            SCOPED_TRACE(key.toStdString());
            EXPECT_EQ(index->productsWithId(key), walked(products, [&](const ShopifyProduct& p) { return p.id == key; }));
            EXPECT_EQ(index->productsWithVariant(key), walked(products, [&](const ShopifyProduct& p) {
                return std::any_of(p.variants.begin(), p.variants.end(), [&](const ProductVariant& v) { return v.id == key; });
            }));
            EXPECT_EQ(index->productsWithItem(key), walked(products, [&](const ShopifyProduct& p) {
                return std::any_of(
                    p.variants.begin(), p.variants.end(), [&](const ProductVariant& v) { return v.inventoryItemId == key; });
            }));
        }
    }
    EXPECT_EQ(whole.productsWithId("gid://shopify/Product/10"), (QList<qsizetype>{10, 60}));
    EXPECT_EQ(whole.productsWithVariant("same-v"), QList<qsizetype>{61});
}

} // namespace
