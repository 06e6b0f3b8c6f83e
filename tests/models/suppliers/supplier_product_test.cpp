#include "models/online_store/shopify_product.h"
#include "models/suppliers/alt_supplier_info.h"
#include "models/suppliers/suggestion_cache_entry.h"
#include "models/suppliers/supplier_product.h"
#include "platform/error.h"
#include "platform/ids.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

using Text = std::optional<QString>;

struct IdCase {
    const char* name;
    Text codeA;
    QString nameA;
    Text unitA;
    Text codeB;
    QString nameB;
    Text unitB;
    bool same;
};

TEST(SupplierProductId, KeysOnTrimmedCodeOrNameAndLowerCaseUnit)
{
    EXPECT_EQ(SupplierProduct::stableId("S1", QString("AB123"), "Any", QString("70CL")), platform::uuidV5("S1/AB123_70cl"));
    EXPECT_EQ(SupplierProduct::stableId("S1", QString(""), "Glen Test 12 Year Old", std::nullopt),
        platform::uuidV5("S1/Glen Test 12 Year Old"));
    const IdCase cases[] = {
        {"blanks around code and unit", QString(" AB1 "), "Gin", QString(" 70CL "), QString("AB1"), "Rum", QString("70cl"), true},
        {"empty code and no code", QString(""), "Gin", QString("70cl"), std::nullopt, "Gin", QString("70cl"), true},
        {"blank code falls back to the name", QString("   "), "Gin", std::nullopt, std::nullopt, " Gin ", std::nullopt, true},
        {"code letter case", QString("AB1"), "Gin", std::nullopt, QString("ab1"), "Gin", std::nullopt, false},
        {"unit letter case", QString("AB1"), "Gin", QString("70CL"), QString("AB1"), "Gin", QString("70cl"), true},
        {"blank unit is no unit", QString("AB1"), "Gin", QString("  "), QString("AB1"), "Gin", std::nullopt, true},
        {"another unit size", QString("AB1"), "Gin", QString("70cl"), QString("AB1"), "Gin", QString("1L"), false},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SupplierProduct::stableId("S1", c.codeA, c.nameA, c.unitA) == SupplierProduct::stableId("S1", c.codeB, c.nameB, c.unitB), c.same);
    }
}

TEST(SupplierProductMap, NewRowWritesOnlyWhatItHolds)
{
    const SupplierProduct row = SupplierProduct::create({.supplierId = "S1", .priceListId = "pl1", .supplierName = "Gin",
        .supplierCode = QString("G1"), .price = 60, .packSize = 6});
    EXPECT_EQ(row.id, SupplierProduct::stableId("S1", QString("G1"), "Gin", std::nullopt));
    QStringList keys = row.toMap().keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"currency", "id", "importedAt", "packSize", "price", "priceListId", "supplierCode",
                        "supplierId", "supplierName"}));
    EXPECT_EQ(SupplierProduct::fromMap(row.toMap()), row);

    QVariantMap stored = row.toMap();
    stored.remove("currency");
    stored.insert("archived", false);
    stored.insert("price", qint64(60));
    const SupplierProduct read = SupplierProduct::fromMap(stored);
    EXPECT_EQ(read.currency, "GBP");
    EXPECT_FALSE(read.archived);
    EXPECT_EQ(read.price, 60.0);
    EXPECT_FALSE(read.toMap().contains("archived"));
}

TEST(SupplierProductMap, UnreadableRowsFailWithTheField)
{
    const QVariantMap good = SupplierProduct::create({.supplierId = "S1", .priceListId = "pl1", .supplierName = "Gin", .price = 1}).toMap();
    const struct {
        const char* key;
        QVariant value;
    } cases[] = {
        {"id", QVariant()},
        {"supplierName", 5},
        {"price", "12.50"},
        {"packSize", 6.0},
        {"importedAt", "yesterday"},
        {"notStocked", "yes"},
        {"shopifyVariantId", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QVariantMap bad = good;
        if (c.value.isValid())
            bad.insert(c.key, c.value);
        else
            bad.remove(c.key);
        try {
            SupplierProduct::fromMap(bad);
            ADD_FAILURE() << "read";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString("\"%1\"").arg(c.key))) << e.message().toStdString();
        }
    }
}

TEST(SupplierProductCopy, ClearMappingWinsOverANewVariant)
{
    SupplierProduct row = SupplierProduct::create({.supplierId = "S1", .priceListId = "pl1", .supplierName = "Gin", .price = 1});
    row.shopifyProductId = "P1";
    row.shopifyVariantId = "V1";
    const SupplierProduct cleared = row.copyWith({.shopifyVariantId = QString("V2"), .notStocked = true, .clearMapping = true});
    EXPECT_FALSE(cleared.shopifyProductId);
    EXPECT_FALSE(cleared.isMapped());
    EXPECT_TRUE(cleared.notStocked);
    const SupplierProduct priced = row.copyWith({.price = 2.5, .packSize = 12});
    EXPECT_EQ(priced.price, 2.5);
    EXPECT_EQ(priced.packSize, 12);
    EXPECT_EQ(priced.shopifyVariantId, "V1");
}

TEST(SupplierProductShopVariant, ARowMappedToTheVariant)
{
    ShopifyProduct product;
    product.id = "gid://shopify/Product/1";
    product.title = "Kestrel Gin";
    ProductVariant plain;
    plain.id = "gid://shopify/ProductVariant/1";
    plain.sku = QString("");
    plain.price = "32.50";
    ProductVariant sized = plain;
    sized.id = "gid://shopify/ProductVariant/2";
    sized.title = "5cl";
    sized.sku = QString("KG5");
    sized.unitCost = 2.1;

    const SupplierProduct a = SupplierProduct::fromShopVariant("S1", product, plain);
    EXPECT_EQ(a.id, platform::uuidV5("S1/pos/gid://shopify/ProductVariant/1"));
    EXPECT_EQ(a.priceListId, "pos_added");
    EXPECT_EQ(a.supplierName, "Kestrel Gin");
    EXPECT_FALSE(a.supplierCode);
    EXPECT_FALSE(a.unitSize);
    EXPECT_EQ(a.price, 0.0);
    EXPECT_EQ(a.rrp, 32.5);
    EXPECT_EQ(a.packSize, 1);
    EXPECT_EQ(a.shopifyVariantId, plain.id);

    const SupplierProduct b = SupplierProduct::fromShopVariant("S1", product, sized);
    EXPECT_EQ(b.supplierName, "Kestrel Gin — 5cl");
    EXPECT_EQ(b.supplierCode, "KG5");
    EXPECT_EQ(b.unitSize, "5cl");
    EXPECT_EQ(b.price, 2.1);
}

TEST(SuggestionCacheEntryMap, ReadsTruncatedNumbersAndDefaultsTexts)
{
    const SuggestionCacheEntry entry
        = SuggestionCacheEntry::fromMap({{"p", "P1"}, {"v", "V1"}, {"c", 1.7}, {"s", 88.9}});
    EXPECT_EQ(entry, (SuggestionCacheEntry{"P1", "V1", MatchConfidence::medium, 88, "", ""}));
    EXPECT_EQ(entry.toMap().size(), 6);
    EXPECT_EQ(entry.toMap().value("r"), QVariant(QString("")));
    EXPECT_EQ(SuggestionCacheEntry::fromMap(entry.toMap()), entry);
    EXPECT_THROW(SuggestionCacheEntry::fromMap({{"p", "P1"}, {"v", "V1"}, {"c", 3}, {"s", 1}}), Error);
    EXPECT_THROW(SuggestionCacheEntry::fromMap({{"p", "P1"}, {"c", 0}, {"s", 1}}), Error);
}

TEST(AltSupplierInfoMap, OtherSuppliersMappedRowsByVariant)
{
    const auto row = [](const char* supplier, std::optional<qint64> pack, const char* variant) {
        SupplierProduct r = SupplierProduct::create({.supplierId = supplier, .priceListId = "pl", .supplierName = "Gin",
            .price = 60, .packSize = pack});
        if (*variant)
            r.shopifyVariantId = QString(variant);
        return r;
    };
    const QList<SupplierProduct> rows = {row("shown", 6, "V1"), row("S2", 6, "V1"), row("S3", 0, "V1"),
        row("S2", std::nullopt, "V2"), row("S2", 6, ""), row("S2", 6, "V3")};
    // Only the variants asked for.
    const auto byVariant = altSuppliersByVariant(rows, "shown", {{"S2", "Two Ltd"}}, {"V1", "V2"});
    ASSERT_EQ(byVariant.size(), 2);
    EXPECT_EQ(byVariant["V1"], (QList<AltSupplierInfo>{{"Two Ltd", 60, 10, 6}, {"S3", 60, 60, 0}}));
    EXPECT_EQ(byVariant["V2"], (QList<AltSupplierInfo>{{"Two Ltd", 60, 60, std::nullopt}}));
}

TEST(PotentialMargin, TakesTheShopPriceWithoutVat)
{
    EXPECT_DOUBLE_EQ(*potentialMargin(120.0, 90.0), 10.0);
    EXPECT_DOUBLE_EQ(*potentialMargin(60.0, 35.0), 15.0);
    EXPECT_FALSE(potentialMargin(std::nullopt, 35.0));
    EXPECT_FALSE(potentialMargin(60.0, std::nullopt));
}

} // namespace
