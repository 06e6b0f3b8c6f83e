#pragma once

#include "models/online_store/catalogue.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// Find Product's look-up over the whole cached catalogue: an exact barcode, else an
// exact SKU, else a search of titles, barcodes and SKUs.
namespace ravelin::lookup {

// A product with the variant shown (its position among the product's variants).
struct ProductMatch {
    ProductRecord product;
    qsizetype variant = 0;

    const ProductVariant* variantRecord() const
    {
        return product && variant >= 0 && variant < product->variants.size() ? &product->variants[variant] : nullptr;
    }
};

// What one look-up found: the product to show, or several (by lowered title), or
// nothing; the query is the text as trimmed.
struct FindProductOutcome {
    QString query;
    std::optional<ProductMatch> match;
    Catalogue results;
};

// A catalogue prepared once for many look-ups: each code (trimmed, lowered) with the
// first variant holding it in catalogue order, and per product its lowered title and
// lowered codes.
class FindProductIndex {
public:
    explicit FindProductIndex(Catalogue catalogue);

    const Catalogue& catalogue() const { return catalogue_; }

    // The first variant whose barcode is the code, else the first whose SKU is; the
    // code lowered and trimmed already.
    std::optional<ProductMatch> exactCode(const QString& code) const;
    // Every product whose lowered title, or a variant's lowered barcode or SKU,
    // contains the lowered term, sorted by lowered title.
    Catalogue searchTerm(const QString& term) const;
    // The whole look-up of a typed text; none for a blank one.
    std::optional<FindProductOutcome> lookUp(const QString& text) const;

private:
    Catalogue catalogue_;
    QHash<QString, ProductMatch> byBarcode_;
    QHash<QString, ProductMatch> bySku_;
    std::vector<QString> loweredTitles_;
    // A product's lowered barcodes and SKUs, each followed by a line end.
    std::vector<QString> loweredCodes_;
};

} // namespace ravelin::lookup
