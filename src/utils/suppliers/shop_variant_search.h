#pragma once

#include "models/online_store/catalogue.h"
#include "utils/suppliers/product_matcher.h"

#include <QList>
#include <QString>

namespace ravelin {

// One shop variant made ready for searching: its product, its place among the
// product's variants and the texts searched, each in lower case once (the SKU and the
// barcode "" when the variant has none). The texts lie in their index, valid while any
// copy of it lives.
struct SearchEntry {
    ProductRecord product;
    qsizetype variantIndex = 0;
    QStringView title;
    QStringView sku;
    QStringView barcode;
    QStringView variantTitle;

    const ProductVariant& variant() const { return product->variants.at(variantIndex); }
};

// Every variant of the shop products, prepared once; each search is then one pass of
// substring tests.
class ShopVariantSearchIndex {
public:
    static constexpr qsizetype kMostResults = 100;

    // The products' order, within a product its variants' order; or by the lower-case
    // product title in character-code order, variants of one title in that order.
    enum class Order { catalogue, byTitle };

    ShopVariantSearchIndex() = default;
    explicit ShopVariantSearchIndex(const Catalogue& products, Order order = Order::catalogue);

    const QList<SearchEntry>& entries() const { return entries_; }

    // The variants the query finds, best first, at most kMostResults; none for a query
    // of white space. The query (trimmed, in lower case) found in the SKU or the barcode
    // makes a high match ("SKU: " or "Barcode: " and the text as stored), in the product
    // title a medium one, and so does every word of two characters or more found in the
    // title, or the query found in the variant title, in that order ("Name match").
    // Matches of one rank keep the index's order.
    QList<ProductMatch> search(const QString& query) const;
    // The positions of the entries that hold the query (trimmed, in lower case) in the
    // SKU, the barcode, the title or the variant title, or every word of it, whatever
    // its length, in the title; in the index's order, every entry for an empty query.
    QList<qsizetype> filter(const QString& query) const;

private:
    // Every lowered text end to end, made in one allocation; the entries look into it.
    QString texts_;
    QList<SearchEntry> entries_;
};

} // namespace ravelin
