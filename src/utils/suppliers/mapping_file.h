#pragma once

#include "models/online_store/catalogue.h"
#include "models/suppliers/supplier_product.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace ravelin {

// A line of a mapping file resolved to one catalogue row and one shop variant.
struct ResolvedMappingLine {
    SupplierProduct row;
    QString productId;
    QString variantId;

    bool operator==(const ResolvedMappingLine&) const = default;
};

// A line that names catalogue rows but no single row and shop variant: its line number
// in the file (the header is line 1) and what it gave.
struct MappingReviewLine {
    int line = 0;
    QString code;
    QString name;
    QString sku;
    QString shopifyId;
    int rowsMatched = 0;

    bool operator==(const MappingReviewLine&) const = default;
};

struct MappingCsvImportResult {
    QList<ResolvedMappingLine> resolved;
    QList<MappingReviewLine> needsReview;
    int unrecognised = 0;

    bool operator==(const MappingCsvImportResult&) const = default;
};

// A mapping file: its header line names the columns (trimmed, in any case; the first
// cell naming one of a column's names wins): the catalogue row by "supplier code",
// "code" or "supplier_code", else by "supplier name", "name" or "product"; the shop
// variant by "shopify id", "shopify_id" or "product_id" (the product's full global id:
// its only variant, or, when it has several, the one of the line's SKU), else by
// "shopify sku", "shopify_sku" or "sku". Every later line is matched to the rows given
// by code, else by name, in lower case, and to the products by id, else by SKU: no row
// (or neither code nor name) is unrecognised; more than one row, or no variant, needs
// review; else the line is resolved. A file with fewer than two lines, or with none of
// the name, SKU and id columns, gives an empty result.
//
// A CSV file is read as UTF-8, else Latin-1; a workbook by its first sheet. Both fail
// with a readable message on a file they cannot read (utils/export_service).
MappingCsvImportResult parseMappingCsv(const QByteArray& bytes, const QList<SupplierProduct>& rows, const Catalogue& products);
MappingCsvImportResult parseMappingExcel(const QByteArray& bytes, const QList<SupplierProduct>& rows, const Catalogue& products);

} // namespace ravelin
