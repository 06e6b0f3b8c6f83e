#include "utils/suppliers/mapping_file.h"

#include "models/online_store/shopify_product.h"
#include "utils/export_service/csv_text.h"
#include "utils/export_service/xlsx_reader.h"

#include <QHash>

#include <optional>

namespace ravelin {

namespace {

using Lines = QList<QStringList>;

struct Columns {
    qsizetype name = -1;
    qsizetype code = -1;
    qsizetype sku = -1;
    qsizetype shopifyId = -1;
};

qsizetype columnNamed(const QStringList& header, std::initializer_list<QStringView> names)
{
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString cell = header.at(i).trimmed().toLower();
        for (const QStringView name : names) {
            if (cell == name)
                return i;
        }
    }
    return -1;
}

Columns columnsOf(const QStringList& header)
{
    return {
        columnNamed(header, {u"supplier name", u"name", u"product"}),
        columnNamed(header, {u"supplier code", u"code", u"supplier_code"}),
        columnNamed(header, {u"shopify sku", u"shopify_sku", u"sku"}),
        columnNamed(header, {u"shopify id", u"shopify_id", u"product_id"}),
    };
}

QString cellAt(const QStringList& line, qsizetype column)
{
    return column < 0 ? QString() : line.value(column).trimmed();
}

QString folded(const QString& text) { return text.toLower(); }

struct VariantRef {
    QString productId;
    QString variantId;
};

// The rows and variants a file's lines are looked up in, each built once per file.
struct Lookup {
    QHash<QString, QList<qsizetype>> rowsByCode;
    QHash<QString, QList<qsizetype>> rowsByName;
    QHash<QString, const ShopifyProduct*> byProductId; // a later product of one id wins
    QHash<QString, VariantRef> bySku; // a later variant of one SKU wins

    Lookup(const QList<SupplierProduct>& rows, const Catalogue& products)
    {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString code = rows.at(i).supplierCode.value_or(QString()).trimmed();
            if (!code.isEmpty())
                rowsByCode[folded(code)].append(i);
            rowsByName[folded(rows.at(i).supplierName.trimmed())].append(i);
        }
        for (const ProductRecord& product : products) {
            byProductId.insert(product->id, product.get());
            for (const ProductVariant& variant : product->variants) {
                const QString sku = variant.sku.value_or(QString()).trimmed();
                if (!sku.isEmpty())
                    bySku.insert(folded(sku), {product->id, variant.id});
            }
        }
    }

    // The variant a line points to: the product of exactly the id given, with its one
    // variant, or, when it has several, the one the line's SKU names; only when no
    // product has the id, the variant of the SKU.
    std::optional<VariantRef> target(const QString& shopifyId, const QString& sku) const
    {
        const std::optional<VariantRef> bySkuCell
            = sku.isEmpty() ? std::nullopt : std::optional(bySku.value(folded(sku)));
        const bool skuKnown = bySkuCell && !bySkuCell->variantId.isEmpty();
        if (!shopifyId.isEmpty()) {
            if (const ShopifyProduct* product = byProductId.value(shopifyId)) {
                if (product->variants.size() == 1)
                    return VariantRef{product->id, product->variants.first().id};
                if (skuKnown && bySkuCell->productId == product->id)
                    return bySkuCell;
                return std::nullopt;
            }
        }
        return skuKnown ? bySkuCell : std::nullopt;
    }
};

MappingCsvImportResult mappingOf(const Lines& lines, const QList<SupplierProduct>& rows, const Catalogue& products)
{
    MappingCsvImportResult result;
    if (lines.size() < 2)
        return result;
    const Columns columns = columnsOf(lines.first());
    if (columns.name < 0 && columns.sku < 0 && columns.shopifyId < 0)
        return result;
    const Lookup lookup(rows, products);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList& line = lines.at(i);
        const QString code = cellAt(line, columns.code);
        const QString name = cellAt(line, columns.name);
        const QString sku = cellAt(line, columns.sku);
        const QString shopifyId = cellAt(line, columns.shopifyId);
        QList<qsizetype> matched;
        if (!code.isEmpty())
            matched = lookup.rowsByCode.value(folded(code));
        if (matched.isEmpty() && !name.isEmpty())
            matched = lookup.rowsByName.value(folded(name));
        if (matched.isEmpty()) {
            ++result.unrecognised;
            continue;
        }
        const std::optional<VariantRef> variant = lookup.target(shopifyId, sku);
        if (!variant || matched.size() > 1) {
            result.needsReview.append({int(i + 1), code, name, sku, shopifyId, int(matched.size())});
            continue;
        }
        result.resolved.append({rows.at(matched.first()), variant->productId, variant->variantId});
    }
    return result;
}

} // namespace

MappingCsvImportResult parseMappingCsv(const QByteArray& bytes, const QList<SupplierProduct>& rows, const Catalogue& products)
{
    return mappingOf(readCsvFile(bytes), rows, products);
}

MappingCsvImportResult parseMappingExcel(const QByteArray& bytes, const QList<SupplierProduct>& rows, const Catalogue& products)
{
    return mappingOf(readFirstXlsxSheet(bytes), rows, products);
}

} // namespace ravelin
