#pragma once

#include "models/online_store/catalogue.h"
#include "models/purchasing/invoice_line.h"
#include "models/suppliers/supplier_product.h"

#include <QHash>
#include <QList>
#include <QString>

// Tying an invoice line to a shop variant by hand: the shop's selling prices and unit
// costs by variant, the line's figures against the variant it is linked to, and the
// search of the link dialog. Pure computation.
namespace ravelin {

// The price list of catalogue rows made by linking an unmatched invoice line.
inline const QString kInvoiceImportPriceListId = QStringLiteral("invoice_import");

// Variant id → selling price (a price that is no number gives 0), and → unit cost for
// the variants that have one.
QHash<QString, double> variantPriceMap(const Catalogue& products);
QHash<QString, double> variantCostMap(const Catalogue& products);

// The line linked to catalogue row R (already given the variant): its reference costs,
// current and proposed selling price and RRP worked out afresh against the variant,
// every figure that comes out absent cleared, its choices set anew (received, each
// update ticked unless the cost change is flagged); the user's overrides stay. A case
// price more than half off the reference is flagged, as the parse does.
InvoiceLine linkedInvoiceLine(const InvoiceLine& line, const SupplierProduct& row, const QHash<QString, double>& prices,
    const QHash<QString, double>& costs);

// The shop products made ready for the link dialog: each title lowered once.
class ProductLinkSearch {
public:
    static constexpr qsizetype kMostResults = 30;
    static constexpr qsizetype kShortestQuery = 2;

    ProductLinkSearch() = default;
    explicit ProductLinkSearch(Catalogue products);

    // The products whose title holds the text (lower-cased, untrimmed), in catalogue
    // order, at most kMostResults; none for a text shorter than kShortestQuery.
    QList<ProductRecord> search(const QString& text) const;

private:
    Catalogue products_;
    QStringList lowered_;
};

// The positions of the product's variants in the order the dialog offers them: those
// whose title holds the line's unit size first, each group in the product's order.
QList<qsizetype> linkVariantOrder(const ShopifyProduct& product, const std::optional<QString>& unitSize);

} // namespace ravelin
