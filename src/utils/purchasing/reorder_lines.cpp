#include "utils/purchasing/reorder_lines.h"

#include "models/documents/email_outbox_entry.h"
#include "utils/money_text.h"
#include "utils/online_store/max_stock_defaults.h"
#include "utils/pence.h"
#include "utils/purchasing/reorder_suggested_qty.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ravelin {

namespace {

constexpr int kReorderCasePack = 6;
const QString kReorderJoin = QStringLiteral("  ·  ");

QString reorderPounds(double value) { return money::pounds(pence::fromPounds(value)); }

qint64 variantStock(const ProductVariant& variant)
{
    qint64 stock = 0;
    for (const InventoryLevel& level : variant.inventoryLevels)
        stock += level.available;
    return stock;
}

std::optional<QString> variantTitleOf(const ProductVariant* variant)
{
    if (!variant || variant->title == ProductVariant::kDefaultTitle)
        return std::nullopt;
    return variant->title;
}

QHash<QString, QString> supplierNamesOf(const QList<Supplier>& suppliers)
{
    QHash<QString, QString> names;
    names.reserve(suppliers.size());
    for (const Supplier& supplier : suppliers)
        names.insert(supplier.id, supplier.name);
    return names;
}

qint64 lineValuePence(double unitPrice, qint64 quantity) { return pence::fromPounds(unitPrice * double(quantity)); }

} // namespace

int reorderPackSize(const SupplierProduct& row)
{
    if (!row.packSize || *row.packSize < 1)
        return kReorderCasePack;
    return int(std::min<qint64>(*row.packSize, std::numeric_limits<int>::max()));
}

double reorderUnitPrice(const SupplierProduct& row, bool byBottle) { return byBottle ? row.bottleCost() : row.price; }

QList<ReorderGroup> reorderGroups(const QList<SupplierProduct>& activeRows, const Catalogue& shop,
    const QList<Supplier>& suppliers, const QList<ReorderThreshold>& thresholds)
{
    QHash<QString, const ReorderThreshold*> rules;
    rules.reserve(thresholds.size());
    for (const ReorderThreshold& rule : thresholds)
        rules.insert(rule.variantId, &rule);
    QHash<QString, const SupplierProduct*> mapped;
    for (const SupplierProduct& row : activeRows) {
        if (row.shopifyVariantId)
            mapped.insert(*row.shopifyVariantId, &row);
    }
    const QHash<QString, QString> names = supplierNamesOf(suppliers);

    QList<ReorderGroup> groups;
    QHash<QString, qsizetype> groupOf;
    for (const ProductRecord& product : shop) {
        for (const ProductVariant& variant : product->variants) {
            const ReorderThreshold* rule = rules.value(variant.id);
            if (!rule && !product->minStock)
                continue;
            const qint64 minimum = rule ? rule->threshold : *product->minStock;
            const qint64 stock = variantStock(variant);
            if (stock >= minimum)
                continue;
            const SupplierProduct* row = mapped.value(variant.id);
            std::optional<QString> supplierId = rule ? rule->supplierId : std::nullopt;
            if (!supplierId && row)
                supplierId = row->supplierId;
            if (!supplierId)
                continue;

            ReorderGroupItem item;
            if (rule) {
                item.threshold = *rule;
            } else {
                item.threshold.variantId = variant.id;
                item.threshold.productTitle = product->title;
                item.threshold.variantTitle = variant.title;
                item.threshold.sku = variant.sku;
                item.threshold.inventoryItemId = variant.inventoryItemId;
                item.threshold.threshold = int(minimum);
                item.threshold.reorderQty = 1;
                item.threshold.supplierId = supplierId;
            }
            item.product = product;
            item.variant = &variant;
            item.stock = stock;
            if (row)
                item.row = *row;
            item.packSize = row ? reorderPackSize(*row) : 1;
            const qint64 cases = (minimum - stock + item.packSize - 1) / item.packSize;
            item.suggestedQty = std::max<qint64>(rule ? rule->reorderQty : 1, cases);

            auto found = groupOf.constFind(*supplierId);
            if (found == groupOf.cend()) {
                found = groupOf.insert(*supplierId, groups.size());
                groups.append(ReorderGroup{*supplierId, names.value(*supplierId, *supplierId), {}});
            }
            groups[*found].items.append(std::move(item));
        }
    }
    std::stable_sort(groups.begin(), groups.end(),
        [](const ReorderGroup& a, const ReorderGroup& b) { return a.supplierName < b.supplierName; });
    return groups;
}

SupplierReorderLines supplierReorderLines(const QString& supplierId, const QList<SupplierProduct>& activeRows,
    const Catalogue& shop, const QList<Supplier>& suppliers, const QList<ReorderThreshold>& thresholds,
    bool alphabetical)
{
    SupplierReorderLines out;
    for (const Supplier& supplier : suppliers) {
        if (supplier.id == supplierId) {
            out.supplier = supplier;
            out.orderByBottle = supplier.orderByBottle();
        }
    }
    QList<const SupplierProduct*> mine;
    for (const SupplierProduct& row : activeRows) {
        if (row.supplierId == supplierId)
            mine.append(&row);
    }
    std::stable_sort(mine.begin(), mine.end(),
        [](const SupplierProduct* a, const SupplierProduct* b) { return a->supplierName < b->supplierName; });

    // The look-ups hold only this supplier's variants.
    struct Found {
        ProductRecord product;
        const ProductVariant* variant = nullptr;
    };
    QHash<QString, Found> variants;
    for (const SupplierProduct* row : std::as_const(mine)) {
        if (row->shopifyVariantId)
            variants.insert(*row->shopifyVariantId, Found{});
    }
    for (const ProductRecord& product : shop) {
        for (const ProductVariant& variant : product->variants) {
            const auto found = variants.find(variant.id);
            if (found != variants.end() && !found->variant)
                *found = Found{product, &variant};
        }
    }
    QSet<QString> variantIds;
    variantIds.reserve(variants.size());
    QHash<QString, qint64> rules;
    for (auto it = variants.cbegin(); it != variants.cend(); ++it) {
        if (it->variant)
            variantIds.insert(it.key());
    }
    for (const ReorderThreshold& rule : thresholds) {
        if (variantIds.contains(rule.variantId))
            rules.insert(rule.variantId, rule.threshold);
    }
    const QHash<QString, QList<AltSupplierInfo>> offers = altSuppliersByVariant(
        activeRows, supplierId, supplierNamesOf(suppliers), variantIds, OfferRows::stockedOnly);

    for (const SupplierProduct* row : std::as_const(mine)) {
        const Found found = row->shopifyVariantId ? variants.value(*row->shopifyVariantId) : Found{};
        if (!found.variant) {
            out.unmapped.append(*row);
            continue;
        }
        ReorderLine line;
        line.row = *row;
        line.product = found.product;
        line.variant = found.variant;
        line.stock = variantStock(*found.variant);
        if (const auto rule = rules.constFind(found.variant->id); rule != rules.cend())
            line.minStock = *rule;
        else if (found.product->minStock)
            line.minStock = found.product->minStock;
        else if (found.product->maxStockShop)
            line.minStock = found.product->maxStockShop;
        line.packSize = reorderPackSize(*row);
        line.offers = offers.value(found.variant->id);
        if (line.minStock)
            line.suggestedQty = reorderSuggestedQty(out.orderByBottle, line.packSize, line.stock, *line.minStock, 0);
        if (line.suggestedQty > 0 && cheaperElsewhere(line))
            line.suggestedQty = 0;
        out.mapped.append(std::move(line));
    }
    if (!alphabetical) {
        std::stable_sort(out.mapped.begin(), out.mapped.end(),
            [](const ReorderLine& a, const ReorderLine& b) { return a.belowMinimum() && !b.belowMinimum(); });
    }
    return out;
}

qint64 quantityOf(const ReorderGroupItem& item, const ReorderQuantities& set)
{
    return set.value(item.threshold.variantId, item.suggestedQty);
}

qint64 quantityOf(const ReorderLine& line, const ReorderQuantities& set) { return set.value(line.row.id, line.suggestedQty); }

qint64 quantityOf(const SupplierProduct& other, const ReorderQuantities& set) { return set.value(other.id, 0); }

qint64 reorderTotalPence(const SupplierReorderLines& lines, const ReorderQuantities& set)
{
    qint64 total = 0;
    for (const ReorderLine& line : lines.mapped) {
        if (const qint64 quantity = quantityOf(line, set); quantity > 0)
            total += lineValuePence(reorderUnitPrice(line.row, lines.orderByBottle), quantity);
    }
    for (const SupplierProduct& other : lines.unmapped) {
        if (const qint64 quantity = quantityOf(other, set); quantity > 0)
            total += lineValuePence(reorderUnitPrice(other, lines.orderByBottle), quantity);
    }
    return total;
}

bool hasAnyQty(const SupplierReorderLines& lines, const ReorderQuantities& set)
{
    return std::any_of(lines.mapped.cbegin(), lines.mapped.cend(),
               [&](const ReorderLine& line) { return quantityOf(line, set) > 0; })
        || std::any_of(lines.unmapped.cbegin(), lines.unmapped.cend(),
            [&](const SupplierProduct& other) { return quantityOf(other, set) > 0; });
}

bool matchesSearch(const QString& text, const QString& search)
{
    return search.isEmpty() || text.contains(search, Qt::CaseInsensitive);
}

bool cheaperElsewhere(const ReorderLine& line) { return cheaperOffer(line.row.bottleCost(), line.offers).has_value(); }

bool passesFilter(qint64 quantity, ReorderViewFilter filter)
{
    switch (filter) {
    case ReorderViewFilter::all:
        return true;
    case ReorderViewFilter::orderedOnly:
        return quantity > 0;
    case ReorderViewFilter::unorderedOnly:
        return quantity == 0;
    case ReorderViewFilter::cheapestHere:
    case ReorderViewFilter::cheaperElsewhere:
        return false;
    }
    return true;
}

bool passesFilter(const ReorderLine& line, qint64 quantity, ReorderViewFilter filter)
{
    if (filter == ReorderViewFilter::cheapestHere)
        return !line.offers.isEmpty() && !cheaperElsewhere(line);
    if (filter == ReorderViewFilter::cheaperElsewhere)
        return cheaperElsewhere(line);
    return passesFilter(quantity, filter);
}

QList<SupplierOrderLine> groupOrderLines(const ReorderGroup& group, const ReorderQuantities& set)
{
    QList<SupplierOrderLine> lines;
    for (const ReorderGroupItem& item : group.items) {
        const qint64 quantity = quantityOf(item, set);
        if (quantity < 1)
            continue;
        SupplierOrderLine line;
        if (item.row)
            line.supplierProductId = item.row->id;
        line.shopifyVariantId = item.threshold.variantId;
        line.productName = item.product->title;
        line.variantTitle = variantTitleOf(item.variant);
        if (item.row)
            line.supplierCode = item.row->supplierCode;
        line.casesOrdered = int(std::min<qint64>(quantity, std::numeric_limits<int>::max()));
        line.unitPrice = item.row ? item.row->price : 0;
        line.packSize = item.packSize;
        lines.append(std::move(line));
    }
    return lines;
}

QList<SupplierOrderLine> supplierOrderLines(const SupplierReorderLines& lines, const ReorderQuantities& set)
{
    QList<SupplierOrderLine> out;
    const auto add = [&](const SupplierProduct& row, qint64 quantity, QString variantId, QString name,
                         std::optional<QString> variantTitle, int packSize) {
        SupplierOrderLine line;
        line.supplierProductId = row.id;
        line.shopifyVariantId = std::move(variantId);
        line.productName = std::move(name);
        line.variantTitle = std::move(variantTitle);
        line.supplierCode = row.supplierCode;
        line.casesOrdered = int(std::min<qint64>(quantity, std::numeric_limits<int>::max()));
        line.unitPrice = reorderUnitPrice(row, lines.orderByBottle);
        line.packSize = lines.orderByBottle ? 1 : packSize;
        out.append(std::move(line));
    };
    for (const ReorderLine& line : lines.mapped) {
        if (const qint64 quantity = quantityOf(line, set); quantity >= 1)
            add(line.row, quantity, line.variant->id, line.product->title, variantTitleOf(line.variant), line.packSize);
    }
    for (const SupplierProduct& other : lines.unmapped) {
        if (const qint64 quantity = quantityOf(other, set); quantity >= 1)
            add(other, quantity, QString(), other.supplierName, std::nullopt, reorderPackSize(other));
    }
    return out;
}

QList<ReorderRow> reorderExportRows(const SupplierReorderLines& lines, const ReorderQuantities& set)
{
    QList<ReorderRow> rows;
    for (const ReorderLine& line : lines.mapped) {
        const qint64 quantity = quantityOf(line, set);
        if (quantity <= 0)
            continue;
        QString code = line.variant->sku.value_or(QString());
        if (code.isEmpty())
            code = line.row.supplierCode.value_or(QString());
        rows.append(ReorderRow{line.product->title, code, line.stock, line.minStock.value_or(0), quantity,
            reorderUnitPrice(line.row, lines.orderByBottle)});
    }
    for (const SupplierProduct& other : lines.unmapped) {
        const qint64 quantity = quantityOf(other, set);
        if (quantity > 0)
            rows.append(ReorderRow{other.supplierName, other.supplierCode.value_or(QString()), 0, 0, quantity,
                reorderUnitPrice(other, lines.orderByBottle)});
    }
    return rows;
}

MinStockTone minStockTone(qint64 stock, qint64 minimum)
{
    if (stock <= 0)
        return MinStockTone::red;
    if (minimum > 0 && stock < minimum)
        return MinStockTone::orange;
    if (minimum == 0)
        return MinStockTone::grey;
    return MinStockTone::green;
}

qint64 cardMinStock(const ReorderLine& line)
{
    if (line.minStock)
        return *line.minStock;
    return defaultMaxStock(*line.product, *line.variant);
}

QString casePriceText(double casePrice, std::optional<qint64> packSize)
{
    QString text = reorderPounds(casePrice);
    if (packSize)
        text += QStringLiteral("/cs") + QString::number(*packSize);
    return text;
}

QString reorderPriceLine(const SupplierProduct& row, bool withCode)
{
    QStringList parts{casePriceText(row.price, row.packSize), reorderPounds(row.bottleCost()) + QStringLiteral("/btl")};
    if (row.rrp)
        parts.append(QStringLiteral("RRP ") + reorderPounds(*row.rrp));
    if (withCode && row.supplierCode && !row.supplierCode->isEmpty())
        parts.append(*row.supplierCode);
    return parts.join(kReorderJoin);
}

QString groupItemStatusLine(const ReorderGroupItem& item)
{
    QStringList parts{item.stock < 1 ? QStringLiteral("Out of stock") : QStringLiteral("Stock: ") + QString::number(item.stock)};
    parts.append(QStringLiteral("Min: ") + QString::number(item.product->minStock.value_or(item.threshold.threshold)));
    if (item.row && item.row->supplierCode && !item.row->supplierCode->isEmpty())
        parts.append(*item.row->supplierCode);
    return parts.join(kReorderJoin);
}

std::optional<QString> supplierOrderAddress(const Supplier& supplier)
{
    for (const std::optional<SupplierContact>& contact : {supplier.ordersContact, supplier.baContact}) {
        if (contact && contact->email && !contact->email->trimmed().isEmpty())
            return contact->email->trimmed();
    }
    return std::nullopt;
}

QString supplierOrderEmailSubject(const QString& shopName) { return QStringLiteral("Purchase order — ") + shopName; }

QString supplierOrderEmailBody(const QString& shopName, const QList<ReorderRow>& rows)
{
    QStringList lines;
    qint64 total = 0;
    for (const ReorderRow& row : rows) {
        QString line = QString::number(row.reorderQty) + QStringLiteral(" × ") + row.productName;
        if (!row.sku.isEmpty())
            line += QStringLiteral(" (") + row.sku + u')';
        lines.append(line);
        total += lineValuePence(row.unitPrice, row.reorderQty);
    }
    return QStringLiteral("Purchase order from ") + shopName + QStringLiteral("\n\n") + lines.join(u'\n')
        + QStringLiteral("\n\nTotal: ") + money::pounds(total)
        + QStringLiteral("\n\nThe full order is attached as a PDF.\n\nMany thanks,\n") + shopName;
}

QString reorderEmailReference(const QList<ReorderRow>& rows)
{
    qint64 quantity = 0;
    qint64 total = 0;
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (const ReorderRow& row : rows) {
        quantity += row.reorderQty;
        total += lineValuePence(row.unitPrice, row.reorderQty);
        const QString key = row.sku.isEmpty() ? row.productName : row.sku;
        digest.addData((key + u'\x1f' + QString::number(row.reorderQty) + u'\x1f'
                           + QString::number(pence::fromPounds(row.unitPrice)) + u'\x1e')
                           .toUtf8());
    }
    const qint64 pounds = qint64(std::llround(double(total) / 100.0));
    return QString::number(rows.size()) + u'_' + QString::number(quantity) + u'_' + QString::number(pounds) + u'_'
        + QString::fromLatin1(digest.result().toHex().left(10));
}

QString reorderEmailId(const QList<ReorderRow>& rows, const QDate& day, const QString& supplierId)
{
    return EmailIds::supplierPo(reorderEmailReference(rows), day, supplierId);
}

} // namespace ravelin
