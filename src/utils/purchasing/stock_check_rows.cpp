#include "utils/purchasing/stock_check_rows.h"

#include "utils/purchasing/variant_stock.h"

#include <algorithm>

namespace ravelin {

QList<StockCheckRow> stockCheckRows(const QString& supplierId, const QList<SupplierProduct>& activeRows, const Catalogue& shop)
{
    QList<const SupplierProduct*> mine;
    for (const SupplierProduct& row : activeRows) {
        if (row.supplierId == supplierId && row.shopifyProductId)
            mine.append(&row);
    }
    std::stable_sort(mine.begin(), mine.end(),
        [](const SupplierProduct* a, const SupplierProduct* b) { return a->supplierName < b->supplierName; });
    if (mine.isEmpty())
        return {};

    // Only this supplier's variants are looked up in the shop catalogue.
    QSet<QString> wanted;
    wanted.reserve(mine.size());
    for (const SupplierProduct* row : std::as_const(mine)) {
        if (row->shopifyVariantId && !row->shopifyVariantId->isEmpty())
            wanted.insert(*row->shopifyVariantId);
    }
    const VariantStockIndex variants = variantStockIndex(shop, wanted);

    QList<StockCheckRow> out;
    QHash<QString, qsizetype> at;
    QHash<QString, QStringList> codes;
    out.reserve(mine.size());
    for (const SupplierProduct* row : std::as_const(mine)) {
        const bool hasVariant = row->shopifyVariantId && !row->shopifyVariantId->isEmpty();
        const QString key = hasVariant ? *row->shopifyVariantId : QStringLiteral("row:") + row->id;
        QStringList& keyCodes = codes[key];
        if (row->supplierCode && !row->supplierCode->isEmpty() && !keyCodes.contains(*row->supplierCode))
            keyCodes.append(*row->supplierCode);
        if (at.contains(key))
            continue;
        at.insert(key, out.size());
        StockCheckRow made;
        made.key = key;
        made.title = row->supplierName;
        if (const auto found = variants.constFind(key); hasVariant && found != variants.cend()) {
            const ShopVariantStock& shopVariant = *found;
            made.title = shopVariant.variant->title == ProductVariant::kDefaultTitle
                ? shopVariant.product->title
                : shopVariant.product->title + QStringLiteral(" — ") + shopVariant.variant->title;
            made.sku = shopVariant.variant->sku.value_or(QString());
            made.expected = shopVariant.stock;
        }
        out.append(std::move(made));
    }
    for (StockCheckRow& row : out) {
        if (row.sku.isEmpty())
            row.sku = codes.value(row.key).join(QStringLiteral(", "));
    }
    return out;
}

std::optional<qint64> stockCount(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

QString stockDiffText(qint64 difference)
{
    return difference >= 0 ? QStringLiteral("+") + QString::number(difference) : QString::number(difference);
}

QColor stockDiffColour(qint64 difference)
{
    if (difference == 0)
        return QColor(0x2E, 0x7D, 0x32);
    return difference < 0 ? QColor(0xC6, 0x28, 0x28) : QColor(0x15, 0x65, 0xC0);
}

QString stockCountedText(qint64 counted, qint64 rows)
{
    return QString::number(counted) + QStringLiteral(" / ") + QString::number(rows) + QStringLiteral(" counted");
}

QString discrepanciesText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" discrepanc") + (count == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
}

QList<StockCheckItem> stockCheckItems(const QList<StockCheckRow>& rows, const QHash<QString, qint64>& counts)
{
    QList<StockCheckItem> items;
    items.reserve(rows.size());
    for (const StockCheckRow& row : rows) {
        const auto counted = counts.constFind(row.key);
        items.append({row.title, row.sku, row.expected,
            counted == counts.cend() ? std::nullopt : std::optional<qint64>(*counted)});
    }
    return items;
}

} // namespace ravelin
