#include "utils/stock/restock_reorder.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::restock;

namespace {

SuggestedItem lineWithStock(QList<qint64> levels, qint64 minStock, const QString& variantTitle = QStringLiteral("70cl"))
{
    ShopifyProduct p;
    p.id = "gid://shopify/Product/1";
    p.title = "Kestrel Gin";
    ProductVariant v;
    v.id = "gid://shopify/ProductVariant/1";
    v.title = variantTitle;
    for (qsizetype i = 0; i < levels.size(); ++i)
        v.inventoryLevels.append({QStringLiteral("loc%1").arg(i), QString(), levels[i], levels[i]});
    p.variants = {v};
    SuggestedItem line;
    line.product = makeProductRecord(p);
    line.variant = v;
    line.editedMinStock = minStock;
    return line;
}

SupplierProduct offer(const QString& supplierId, std::optional<qint64> packSize = 6)
{
    SupplierProduct row;
    row.id = "row-" + supplierId;
    row.supplierId = supplierId;
    row.supplierCode = "K1";
    row.price = 90;
    row.bottlePrice = 16;
    row.packSize = packSize;
    row.shopifyProductId = "gid://shopify/Product/1";
    row.shopifyVariantId = "gid://shopify/ProductVariant/1";
    return row;
}

Supplier supplier(const QString& id, std::optional<CasePolicy> policy)
{
    Supplier s;
    s.id = id;
    s.name = id;
    s.casePolicy = policy;
    return s;
}

} // namespace

TEST(RestockReorderTest, TheCartLineFollowsTheSuppliersCasePolicy)
{
    const Supplier splits = supplier("s1", CasePolicy::splitCase);
    const Supplier cases = supplier("s2", CasePolicy::fullCasesOnly);
    const ReorderCartAdd byBottle = reorderCartAdd(offer("s1"), &splits, lineWithStock({1, 2}, 12));
    EXPECT_TRUE(byBottle.byBottle);
    EXPECT_EQ(byBottle.line.casesOrdered, 9);
    EXPECT_EQ(byBottle.line.unitPrice, 16);
    EXPECT_EQ(byBottle.line.packSize, 1);
    EXPECT_EQ(reorderAddedMessage(byBottle), "Added 9 bottles to reorder cart");

    const ReorderCartAdd byCase = reorderCartAdd(offer("s2"), &cases, lineWithStock({1, 2}, 12));
    EXPECT_FALSE(byCase.byBottle);
    EXPECT_EQ(byCase.line.casesOrdered, 2);
    EXPECT_EQ(byCase.line.unitPrice, 90);
    EXPECT_EQ(byCase.line.packSize, 6);
    EXPECT_EQ(byCase.line.supplierProductId, "row-s2");
    EXPECT_EQ(byCase.line.variantTitle, "70cl");
    EXPECT_EQ(reorderAddedMessage(byCase), "Added 2 cases to reorder cart");

    const ReorderCartAdd stocked = reorderCartAdd(offer("s2"), nullptr, lineWithStock({20}, 12, "Default Title"));
    EXPECT_EQ(stocked.line.casesOrdered, 1);
    EXPECT_FALSE(stocked.line.variantTitle);
    EXPECT_EQ(reorderAddedMessage(stocked), "Added 1 case to reorder cart");
}

TEST(RestockReorderTest, OnlyActiveMappedStockedRowsAreOffers)
{
    SupplierProduct noProduct = offer("s1");
    noProduct.shopifyProductId.reset();
    SupplierProduct notStocked = offer("s2");
    notStocked.notStocked = true;
    const auto offers = reorderOffersByVariant({noProduct, notStocked, offer("s3"), offer("s4")});
    ASSERT_EQ(offers.value("gid://shopify/ProductVariant/1").size(), 2);
    const QMap<QString, QList<SupplierOrderLine>> cart{
        {"s4", {SupplierOrderLine{{}, "gid://shopify/ProductVariant/1", "Kestrel Gin", {}, {}, 1, 1.0, 1}}},
        {"s9", {SupplierOrderLine{{}, "gid://shopify/ProductVariant/1", "Kestrel Gin", {}, {}, 1, 1.0, 1}}}};
    EXPECT_EQ(suppliersWithVariantInCart(offers.value("gid://shopify/ProductVariant/1"), cart,
                  "gid://shopify/ProductVariant/1"),
        QStringList({"s4"}));
}
