#include "utils/purchasing/stock_tab_rows.h"

#include "design/status_tone.h"
#include "utils/money_text.h"
#include "utils/online_store/max_stock_defaults.h"
#include "utils/pence.h"
#include "utils/purchasing/reorder_suggested_qty.h"
#include "utils/purchasing/variant_stock.h"
#include "utils/suppliers/catalogue_mapping.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace ravelin {

namespace {

constexpr int kDefaultPackSize = 6;
const QString kJoin = QStringLiteral("  ·  ");

QString pounds(double value) { return money::pounds(pence::fromPounds(value)); }

} // namespace

StockTabRows stockTabRows(const QString& supplierId, const QList<SupplierProduct>& activeRows, const Catalogue& shop,
    const QList<ReorderThreshold>& thresholds, const QList<Supplier>& suppliers)
{
    StockTabRows out;
    QHash<QString, QString> names;
    names.reserve(suppliers.size());
    for (const Supplier& supplier : suppliers) {
        names.insert(supplier.id, supplier.name);
        if (supplier.id == supplierId)
            out.orderByBottle = supplier.orderByBottle();
    }

    QList<const SupplierProduct*> mine;
    for (const SupplierProduct& row : activeRows) {
        if (row.supplierId == supplierId && row.shopifyProductId && row.shopifyVariantId)
            mine.append(&row);
    }
    std::stable_sort(mine.begin(), mine.end(),
        [](const SupplierProduct* a, const SupplierProduct* b) { return a->supplierName < b->supplierName; });
    if (mine.isEmpty())
        return out;

    // The look-ups hold only this supplier's variants.
    QSet<QString> variantIds;
    variantIds.reserve(mine.size());
    for (const SupplierProduct* row : std::as_const(mine))
        variantIds.insert(*row->shopifyVariantId);
    const VariantStockIndex variants = variantStockIndex(shop, variantIds);
    const QHash<QString, QList<AltSupplierInfo>> offers
        = altSuppliersByVariant(activeRows, supplierId, names, variantIds);
    QHash<QString, qint64> rules;
    for (const ReorderThreshold& rule : thresholds) {
        if (variantIds.contains(rule.variantId) && !rules.contains(rule.variantId))
            rules.insert(rule.variantId, rule.threshold);
    }

    out.rows.reserve(mine.size());
    for (const SupplierProduct* row : std::as_const(mine)) {
        const QString& variantId = *row->shopifyVariantId;
        StockRow made;
        made.row = *row;
        if (const auto found = variants.constFind(variantId); found != variants.cend()) {
            made.stock = found->stock;
            made.product = found->product;
            made.variant = found->variant;
        }
        if (made.product && made.product->minStock)
            made.minStock = made.product->minStock;
        else if (const auto rule = rules.constFind(variantId); rule != rules.cend())
            made.minStock = *rule;
        else if (made.variant)
            made.minStock = defaultMaxStock(*made.product, *made.variant);
        made.offers = offers.value(variantId);
        out.rows.append(std::move(made));
    }
    return out;
}

int casePackSize(const SupplierProduct& row)
{
    if (!row.packSize || *row.packSize < 1)
        return kDefaultPackSize;
    return int(std::min<qint64>(*row.packSize, std::numeric_limits<int>::max()));
}

qint64 suggestedQty(const StockRow& row, bool byBottle)
{
    return reorderSuggestedQty(byBottle, casePackSize(row.row), row.stock.value_or(0), row.minStock.value_or(0));
}

SupplierOrderLine cartLineFor(const StockRow& row, bool byBottle)
{
    SupplierOrderLine line;
    line.supplierProductId = row.row.id;
    line.shopifyVariantId = row.variantId();
    line.productName = stockRowTitle(row);
    if (row.variant && row.variant->title != ProductVariant::kDefaultTitle)
        line.variantTitle = row.variant->title;
    line.supplierCode = row.row.supplierCode;
    line.casesOrdered = int(suggestedQty(row, byBottle));
    line.unitPrice = byBottle ? row.row.bottleCost() : row.row.price;
    line.packSize = byBottle ? 1 : casePackSize(row.row);
    return line;
}

std::optional<AltSupplierInfo> cheaperAlt(const StockRow& row) { return cheaperOffer(row.row.bottleCost(), row.offers); }

QString cheaperAltMessage(const AltSupplierInfo& offer)
{
    return QStringLiteral("Added — but ") + offer.supplierName + QStringLiteral(" is cheaper at ")
        + pounds(offer.bottlePrice) + QStringLiteral("/btl.");
}

QString stockRowTitle(const StockRow& row) { return row.product ? row.product->title : row.row.supplierName; }

QString stockRowDetail(const SupplierProduct& row) { return supplierPriceParts(row).join(kJoin); }

StockLine stockLineOf(const StockRow& row)
{
    const StockStatus status = stockStatus(row.stock, row.minStock);
    StockLine line;
    line.text = row.stock && *row.stock > 0 ? QStringLiteral("Stock: ") + status.label : status.label;
    line.colour = status.color;
    line.threshold = row.minStock;
    if (row.stock && row.minStock && *row.stock < *row.minStock)
        line.below = *row.minStock - *row.stock;
    return line;
}

} // namespace ravelin
