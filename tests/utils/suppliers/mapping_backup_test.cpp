#include "utils/suppliers/mapping_backup.h"

#include "models/online_store/shopify_product.h"
#include "models/suppliers/supplier_product.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

struct BackupRow {
    const char* id;
    const char* supplier;
    std::optional<QString> code;
    const char* name;
    const char* product = ""; // mapped to this product's variant "<product>-v" when set
    bool archived = false;
    const char* size = "";
};

QList<SupplierProduct> backupRows(std::initializer_list<BackupRow> rows)
{
    QList<SupplierProduct> out;
    for (const BackupRow& r : rows) {
        SupplierProduct row;
        row.id = r.id;
        row.supplierId = r.supplier;
        row.supplierCode = r.code;
        row.supplierName = r.name;
        if (*r.product) {
            row.shopifyProductId = QString::fromUtf8(r.product);
            row.shopifyVariantId = QString::fromUtf8(r.product) + "-v";
        }
        row.archived = r.archived;
        if (*r.size)
            row.unitSize = QString::fromUtf8(r.size);
        out.append(row);
    }
    return out;
}

// A product with the variants given and the backup entries given.
ProductRecord backedUp(const QString& id, const QStringList& variants, const QList<SupplierMappingEntry>& entries)
{
    ShopifyProduct product;
    product.id = id;
    for (const QString& variant : variants) {
        ProductVariant v;
        v.id = variant;
        product.variants.append(v);
    }
    product.supplierMappingsJson = QString::fromUtf8(SupplierMappingEntry::listJson(entries));
    return makeProductRecord(product);
}

// A product of that title whose variants (id, title) carry the backup entries given.
ProductRecord sizedBackup(const QString& id, const QString& title, const QList<QPair<QString, QString>>& variants,
    const QList<SupplierMappingEntry>& entries)
{
    ShopifyProduct product;
    product.id = id;
    product.title = title;
    for (const auto& [variantId, variantTitle] : variants) {
        ProductVariant v;
        v.id = variantId;
        v.title = variantTitle;
        product.variants.append(v);
    }
    product.supplierMappingsJson = QString::fromUtf8(SupplierMappingEntry::listJson(entries));
    return makeProductRecord(product);
}

} // namespace

TEST(MappingBackup, GroupsActiveMappedRowsByProductInRowOrder)
{
    QList<SupplierProduct> rows = backupRows({
        {"r1", "S1", QString("C1"), "Gin", "P2"},
        {"r2", "S1", std::nullopt, "Rum", "P1"},
        {"r3", "S2", QString(""), "", "P2"},
        {"r4", "S1", QString("C4"), "Old", "P1", true},
        {"r5", "S1", QString("C5"), "Unmapped"},
    });
    rows[1].shopifyVariantId = QString(); // a product without a variant is no mapping
    const MappingsByProduct grouped = groupEntriesByProduct(rows);
    ASSERT_EQ(grouped.size(), 1);
    EXPECT_EQ(grouped.first().first, "P2");
    EXPECT_EQ(grouped.first().second,
        (QList<SupplierMappingEntry>{{"S1", "C1", "P2-v", "Gin"}, {"S2", "", "P2-v", ""}}));
    EXPECT_EQ(SupplierMappingEntry::listJson(grouped.first().second), R"([{"s":"S1","code":"C1","v":"P2-v","n":"Gin"},{"s":"S2","v":"P2-v"}])");
}

TEST(MappingBackup, ReconcilesEntriesAgainstTheRows)
{
    struct Case {
        const char* name;
        QList<SupplierProduct> rows;
        Catalogue products;
        QList<MappingRestoreOperation> restores;
        int alreadyMapped;
        int unmatched;
        int needsReview = 0;
    };
    const QList<QPair<QString, QString>> bothSizes{{"v70", "70cl"}, {"v5", "5cl"}};
    const Case cases[] = {
        {"a row mapped and also in a backup counts already mapped and keeps its mapping",
            backupRows({{"r1", "S1", QString("C1"), "Gin", "P9"}}), {backedUp("P1", {"v1"}, {{"S1", "C1", "v1", "Gin"}})}, {}, 1, 0},
        {"two entries of one supplier and code: the first product in list order, the second unmatched",
            backupRows({{"r1", "S1", QString("C1"), "Gin"}}),
            {backedUp("P1", {"v1"}, {{"S1", "C1", "v1", ""}}), backedUp("P2", {"v2"}, {{"S1", "C1", "v2", ""}})},
            {{"r1", "P1", "v1"}}, 0, 1},
        {"codes differing in case or blanks match, another supplier id never",
            backupRows({{"r1", "S1", QString(" ab-1 "), "Gin"}, {"r2", "S2", QString("X"), "Rum"}}),
            {backedUp("P1", {"v1"}, {{"S1", "AB-1", "v1", ""}, {"s2", "X", "v1", ""}})}, {{"r1", "P1", "v1"}}, 0, 1},
        {"an empty code matches by name, neither by neither",
            backupRows({{"r1", "S1", QString("  "), " Old Gin"}, {"r2", "S1", std::nullopt, ""}}),
            {backedUp("P1", {"v1", "v2"}, {{"S1", "", "v1", "OLD GIN "}, {"S1", "", "v2", ""}})},
            {{"r1", "P1", "v1"}, {"r2", "P1", "v2"}}, 0, 0},
        {"archived rows are neither restored nor counted as mapped",
            backupRows({{"r1", "S1", QString("C1"), "Gin", "", true}, {"r2", "S1", QString("C2"), "Rum", "P9", true}}),
            {backedUp("P1", {"v1"}, {{"S1", "C1", "v1", ""}, {"S1", "C2", "v1", ""}})}, {}, 0, 2},
        {"of unmapped rows sharing a key the last is restored",
            backupRows({{"r1", "S1", QString("C1"), "Gin"}, {"r2", "S1", QString("c1"), "Gin"}}),
            {backedUp("P1", {"v1"}, {{"S1", "C1", "v1", ""}})}, {{"r2", "P1", "v1"}}, 0, 0},
        {"a variant the product no longer has is not restored and counts unmatched",
            backupRows({{"r1", "S1", QString("C1"), "Gin"}, {"r2", "S1", QString("C2"), "Rum"}}),
            {backedUp("P1", {"v1"}, {{"S1", "C1", "gone", ""}, {"S1", "C2", "v1", ""}})}, {{"r2", "P1", "v1"}}, 0, 1},
        {"two rows of one name and no code, 70cl and 5cl: each to the variant of its size",
            backupRows({{"r1", "S1", std::nullopt, "Glen Kestrel", "", false, "70cl"},
                {"r2", "S1", std::nullopt, "Glen Kestrel", "", false, "5cl"}}),
            {sizedBackup("P1", "Glen Kestrel 12", bothSizes, {{"S1", "", "v70", "Glen Kestrel"}, {"S1", "", "v5", "Glen Kestrel"}})},
            {{"r1", "P1", "v70"}, {"r2", "P1", "v5"}}, 0, 0},
        {"the 5cl entry first: still each to its own size",
            backupRows({{"r1", "S1", std::nullopt, "Glen Kestrel", "", false, "70cl"},
                {"r2", "S1", std::nullopt, "Glen Kestrel", "", false, "5cl"}}),
            {sizedBackup("P1", "Glen Kestrel 12", bothSizes, {{"S1", "", "v5", "Glen Kestrel"}, {"S1", "", "v70", "Glen Kestrel"}})},
            {{"r2", "P1", "v5"}, {"r1", "P1", "v70"}}, 0, 0},
        {"a variant of neither size, or of no size to read, goes to review",
            backupRows({{"r1", "S1", std::nullopt, "Glen Kestrel", "", false, "70cl"},
                {"r2", "S1", std::nullopt, "Glen Kestrel", "", false, "5cl"}}),
            {sizedBackup("P1", "Glen Kestrel 12", {{"v20", "20cl"}, {"vx", "Default Title"}},
                {{"S1", "", "v20", "Glen Kestrel"}, {"S1", "", "vx", "Glen Kestrel"}})},
            {}, 0, 0, 2},
        {"three rows of one code, two of 70cl: the 70cl entry is not decided",
            backupRows({{"r1", "S1", QString("GK"), "Glen Kestrel", "", false, "70cl"},
                {"r2", "S1", QString("GK"), "Glen Kestrel", "", false, "70 cl"},
                {"r3", "S1", QString("gk"), "Glen Kestrel", "", false, "5cl"}}),
            {sizedBackup("P1", "Glen Kestrel 12", bothSizes, {{"S1", "GK", "v70", ""}, {"S1", "GK", "v5", ""}})},
            {{"r3", "P1", "v5"}}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MappingRestoreResult result = reconcileMappingsFromShopify(c.rows, c.products, MappingConfig{});
        EXPECT_EQ(result.operations, c.restores);
        EXPECT_EQ(result.alreadyMapped, c.alreadyMapped);
        EXPECT_EQ(result.unmatched, c.unmatched);
        EXPECT_EQ(result.needsReview, c.needsReview);
    }
}
