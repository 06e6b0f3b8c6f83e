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
// first variant holding it in catalogue order, a barcode before any SKU; and the
// products in the order of their lowered titles, each with its lowered title and
// codes, so that a search walks them in the order it gives them.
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
    bool mayBeInACode(const QString& term) const;

    Catalogue catalogue_;
    QHash<QString, ProductMatch> byCode_;
    // Positions in the catalogue, by lowered title (ties in catalogue order), with the
    // lowered titles and codes in that order; a product's codes each end with a line end.
    std::vector<qsizetype> byTitle_;
    std::vector<QString> titles_;
    std::vector<QString> codes_;
    // Every character some code holds: a term with another cannot be in a code.
    std::vector<bool> codeCharacters_ = std::vector<bool>(0x10000, false);
};

} // namespace ravelin::lookup
