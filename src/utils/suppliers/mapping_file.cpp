#include "utils/suppliers/mapping_file.h"

#include "models/online_store/shopify_product.h"
#include "utils/export_service/csv_text.h"
#include "utils/export_service/xlsx_reader.h"
#include "utils/lowered_key.h"

#include <QHash>

#include <optional>
#include <vector>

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

// A cell as its text trimmed; a view of the line's own text.
QStringView cellAt(const QStringList& line, qsizetype column)
{
    return column < 0 || column >= line.size() ? QStringView() : QStringView(line.at(column)).trimmed();
}

// The rows a key names: the first in the list's order, and how many.
struct MappedRowsNamed {
    int first = -1;
    int count = 0;
};

struct VariantRef {
    const ShopifyProduct* product = nullptr;
    const ProductVariant* variant = nullptr;
};

// The rows and variants a file's lines are looked up in, each built once per file, the
// rows by name only once a line needs them (a file of codes never does). The keys are
// views of the rows' and products' own texts, which outlive the lookup.
class Lookup {
public:
    Lookup(const QList<SupplierProduct>& rows, const Catalogue& products) : rows_(rows)
    {
        rowsByCode_.reserve(rows.size());
        byProductId_.reserve(products.size());
        bySku_.reserve(products.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const SupplierProduct& row = rows.at(i);
            const QStringView code = row.supplierCode ? QStringView(*row.supplierCode).trimmed() : QStringView();
            if (!code.isEmpty())
                add(rowsByCode_, code, int(i));
        }
        for (const ProductRecord& product : products) {
            byProductId_.insert(QStringView(product->id), product.get());
            for (const ProductVariant& variant : product->variants) {
                const QStringView sku = variant.sku ? QStringView(*variant.sku).trimmed() : QStringView();
                if (!sku.isEmpty())
                    bySku_.insert(LoweredKey(sku), {product.get(), &variant});
            }
        }
    }

    // The rows of the code, else of the name.
    MappedRowsNamed rowsOf(QStringView code, QStringView name)
    {
        MappedRowsNamed matched;
        if (!code.isEmpty())
            matched = rowsByCode_.value(LoweredKey(code));
        if (matched.count > 0 || name.isEmpty())
            return matched;
        if (!namesRead_) {
            namesRead_ = true;
            rowsByName_.reserve(rows_.size());
            for (qsizetype i = 0; i < rows_.size(); ++i) {
                const QStringView rowName = QStringView(rows_.at(i).supplierName).trimmed();
                if (!rowName.isEmpty())
                    add(rowsByName_, rowName, int(i));
            }
        }
        return rowsByName_.value(LoweredKey(name));
    }

    // The variant a line points to: the product of exactly the id given, with its one
    // variant, or, when it has several, the one the line's SKU names; only when no
    // product has the id, the variant of the SKU.
    std::optional<VariantRef> target(QStringView shopifyId, QStringView sku) const
    {
        const VariantRef bySkuCell = sku.isEmpty() ? VariantRef() : bySku_.value(LoweredKey(sku));
        const bool skuKnown = bySkuCell.variant && !bySkuCell.variant->id.isEmpty();
        if (!shopifyId.isEmpty()) {
            if (const ShopifyProduct* product = byProductId_.value(shopifyId)) {
                if (product->variants.size() == 1)
                    return VariantRef{product, &product->variants.first()};
                if (skuKnown && bySkuCell.product->id == product->id)
                    return bySkuCell;
                return std::nullopt;
            }
        }
        return skuKnown ? std::optional(bySkuCell) : std::nullopt;
    }

private:
    static void add(QHash<LoweredKey, MappedRowsNamed>& table, QStringView text, int row)
    {
        MappedRowsNamed& named = table[LoweredKey(text)];
        if (named.count++ == 0)
            named.first = row;
    }

    const QList<SupplierProduct>& rows_;
    QHash<LoweredKey, MappedRowsNamed> rowsByCode_;
    QHash<LoweredKey, MappedRowsNamed> rowsByName_;
    bool namesRead_ = false;
    QHash<QStringView, const ShopifyProduct*> byProductId_; // a later product of one id wins
    QHash<LoweredKey, VariantRef> bySku_; // a later variant of one SKU wins
};

MappingCsvImportResult mappingOf(const Lines& lines, const QList<SupplierProduct>& rows, const Catalogue& products)
{
    MappingCsvImportResult result;
    if (lines.size() < 2)
        return result;
    const Columns columns = columnsOf(lines.first());
    if (columns.name < 0 && columns.sku < 0 && columns.shopifyId < 0)
        return result;
    Lookup lookup(rows, products);
    struct Resolved {
        qsizetype row;
        VariantRef target;
    };
    std::vector<Resolved> resolved;
    resolved.reserve(std::size_t(lines.size() - 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList& line = lines.at(i);
        const QStringView code = cellAt(line, columns.code);
        const QStringView name = cellAt(line, columns.name);
        const MappedRowsNamed matched = lookup.rowsOf(code, name);
        if (matched.count == 0) {
            ++result.unrecognised;
            continue;
        }
        const QStringView sku = cellAt(line, columns.sku);
        const QStringView shopifyId = cellAt(line, columns.shopifyId);
        const std::optional<VariantRef> variant = lookup.target(shopifyId, sku);
        if (!variant || matched.count > 1) {
            result.needsReview.append(
                {int(i + 1), code.toString(), name.toString(), sku.toString(), shopifyId.toString(), matched.count});
            continue;
        }
        resolved.push_back({matched.first, *variant});
    }
    result.resolved.reserve(qsizetype(resolved.size()));
    for (const Resolved& line : resolved)
        result.resolved.emplaceBack(rows.at(line.row), line.target.product->id, line.target.variant->id);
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
