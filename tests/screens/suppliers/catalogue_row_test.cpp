#include "screens/suppliers/catalogue_row_delegate.h"

#include "models/online_store/shopify_product.h"

#include <gtest/gtest.h>

using namespace ravelin;
using suppliers::CatalogueRowView;
using suppliers::ShopifyStatus;

namespace {

SupplierProduct priced(double price, std::optional<qint64> packSize, std::optional<double> bottlePrice = std::nullopt)
{
    SupplierProduct row;
    row.id = QStringLiteral("r1");
    row.supplierName = QStringLiteral("Kestrel Gin");
    row.price = price;
    row.packSize = packSize;
    row.bottlePrice = bottlePrice;
    return row;
}

TEST(CatalogueRowTest, TheDetailLineGivesTheCaseAndTheBottlePrice)
{
    SupplierProduct full = priced(54, 6);
    full.supplierCode = QStringLiteral("KG70");
    full.rrp = 32.5;
    full.unitSize = QStringLiteral("70cl");
    const struct {
        const char* name;
        SupplierProduct row;
        QString detail;
    } cases[] = {
        {"a case of six", priced(54, 6), "£54.00/cs6 · £9.00/btl"},
        {"no pack size", priced(54, std::nullopt), "£54.00 · £54.00/btl"},
        {"a pack size of 0", priced(54, 0), "£54.00/cs0 · £54.00/btl"},
        {"a bottle price", priced(54, 6, 8.25), "£54.00/cs6 · £8.25/btl"},
        {"every part", full, "KG70 · £54.00/cs6 · £9.00/btl · RRP £32.50 · 70cl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(suppliers::catalogueRowDetail(c.row), c.detail) << c.name;
}

TEST(CatalogueRowTest, TheStatusShowsTheMappingElseTheSuggestion)
{
    ShopifyProduct product;
    product.id = QStringLiteral("gid://shopify/Product/1");
    product.title = QStringLiteral("Kestrel Gin");
    ProductVariant only;
    only.id = QStringLiteral("gid://shopify/ProductVariant/11");
    only.price = QStringLiteral("32.00");
    ProductVariant named = only;
    named.title = QStringLiteral("70cl");
    named.sku = QStringLiteral("KG-70");
    named.unitCost = 18.4;
    named.compareAtPrice = QStringLiteral("35.00");
    ProductVariant unpriced = only;
    unpriced.price.clear();
    const ProductRecord record = makeProductRecord(product);

    SupplierProduct mapped = priced(54, 6);
    mapped.shopifyProductId = product.id;
    mapped.shopifyVariantId = only.id;
    const ProductMatch match{record, named, MatchConfidence::medium, 70, QStringLiteral("Name match")};

    const struct {
        const char* name;
        const ProductMatch* suggestion;
        ProductRecord product;
        const ProductVariant* variant;
        ShopifyStatus status;
    } cases[] = {
        {"the only variant, no SKU", nullptr, record, &only,
            {ShopifyStatus::Kind::mapped, "Kestrel Gin", {}, "Retail £32.00", std::nullopt}},
        {"a variant with everything", nullptr, record, &named,
            {ShopifyStatus::Kind::mapped, "Kestrel Gin", {"70cl · SKU: KG-70"}, "Cost £18.40 · Retail £32.00 · RRP £35.00",
                std::nullopt}},
        {"a variant without prices", nullptr, record, &unpriced,
            {ShopifyStatus::Kind::mapped, "Kestrel Gin", {}, {}, std::nullopt}},
        {"no variant found", nullptr, record, nullptr, {ShopifyStatus::Kind::mapped, "Kestrel Gin", {}, {}, std::nullopt}},
        {"the product left the catalogue", &match, nullptr, nullptr,
            {ShopifyStatus::Kind::suggested, "Kestrel Gin", {"Name match"}, {}, MatchConfidence::medium}},
        {"nothing to show", nullptr, nullptr, nullptr, {ShopifyStatus::Kind::none, "No suggestions", {}, {}, std::nullopt}},
    };
    for (const auto& c : cases) {
        CatalogueRowView view;
        view.row = &mapped;
        view.suggestion = c.suggestion;
        view.product = c.product;
        view.variant = c.variant;
        EXPECT_EQ(suppliers::shopifyStatusOf(view), c.status) << c.name;
    }
}

TEST(CatalogueRowTest, RowsWithoutATickBoxKeepItsSpace)
{
    const QRect card(0, 0, 900, 80);
    const suppliers::CatalogueRowGeometry with = suppliers::catalogueRowGeometry(card, true);
    const suppliers::CatalogueRowGeometry without = suppliers::catalogueRowGeometry(card, false);
    EXPECT_FALSE(with.check.isEmpty());
    EXPECT_TRUE(without.check.isEmpty());
    EXPECT_EQ(without.body, with.body);
    EXPECT_GT(with.body.left(), with.check.right());
    EXPECT_LE(std::abs(with.body.width() - with.status.width()), 1);
}

} // namespace
