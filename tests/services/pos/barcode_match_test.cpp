/*
 * Matches codes as a till would receive them against the barcodes and SKUs of a small catalogue.
 * Three helpers build variants, products and readable titles, and one table sends each code
 * through matchBarcode over the same list of products. Results are compared as ordered lists, so a
 * wrong order fails just as a missing or repeated variant does.
 */
#include "services/pos/barcode_match.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

ProductVariant variant(const QString& id, std::optional<QString> barcode, std::optional<QString> sku)
{
    ProductVariant v;
    v.id = "gid://shopify/ProductVariant/" + id;
    v.title = id;
    v.barcode = std::move(barcode);
    v.sku = std::move(sku);
    return v;
}

ProductRecord product(const QString& title, QList<ProductVariant> variants)
{
    ShopifyProduct p;
    p.id = "gid://shopify/Product/" + title;
    p.title = title;
    p.variants = std::move(variants);
    return makeProductRecord(p);
}

// Product and variant titles are joined because "70cl" exists under both Gin and Rum and would not
// tell them apart.
QStringList titlesOf(const VariantChoices& choices)
{
    QStringList titles;
    for (const VariantChoice& choice : choices)
        titles << choice.product->title + "/" + choice.variant.title;
    return titles;
}

TEST(MatchBarcode, CodesAreTrimmedAndLowerCasedAndStoredCodesComparedWholeAsStored)
{
    // The stored codes differ in case: "kg-70" is looked up in capitals and "KG-5" in small
    // letters, so case has to be ignored on both sides.
    const ProductRecord gin = product("Gin", {variant("70cl", "5012345678900", "kg-70"), variant("5cl", "5012345678917", "KG-5")});
    const ProductRecord rum = product("Rum", {variant("70cl", "KG-5", std::nullopt), variant("20cl", "ÄB1", "äb1")});
    const ProductRecord odd = product("Odd", {variant("padded", " 4006381333931", "SKU 7 "), variant("upc", "012345678905", "")});
    // Gin is in the list twice, so its variants would come back twice unless the matcher drops
    // repeats.
    const Catalogue products{gin, rum, odd, gin};
    struct Row {
        const char* name;
        const char* code;
        QStringList found;
    };
    const Row rows[] = {
        {"capitals and blanks around a lower-case SKU", "  KG-70\t", {"Gin/70cl"}},
        {"a barcode", "5012345678900", {"Gin/70cl"}},
        {"one's SKU and another's barcode, in catalogue order", "kg-5", {"Gin/5cl", "Rum/70cl"}},
        {"barcode and SKU of one variant both equal: listed once", "äb1", {"Rum/20cl"}},
        {"non-ASCII capitals lower-cased", "ÄB1", {"Rum/20cl"}},
        {"a product listed twice gives its variant once", "5012345678917", {"Gin/5cl"}},
        {"a part of a code is no match", "501234567890", {}},
        {"a leading zero added is no match", "05012345678900", {}},
        {"UPC-A against its EAN-13 form is no match", "0012345678905", {}},
        {"a stored code with a leading blank is not trimmed", "4006381333931", {}},
        {"a stored code with a trailing blank is not trimmed", "sku 7", {}},
        {"empty text", "", {}},
        {"blanks only", "   ", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(titlesOf(matchBarcode(QString::fromUtf8(row.code), products)), row.found) << row.name;
}

} // namespace
