#include "utils/purchasing/stock_allocation.h"

#include "utils/online_store/max_stock_defaults.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace ravelin {

namespace {

qint64 allocRowsSum(const LineAllocation& rows)
{
    qint64 sum = 0;
    for (const LocationAlloc& row : rows)
        sum += row.qty;
    return sum;
}

QString allocCounted(qint64 n, const QString& one) { return QString::number(n) + QLatin1Char(' ') + one + (n == 1 ? "" : "s"); }

} // namespace

ReceiptMode receiptModeFromName(const QString& name)
{
    if (name == QLatin1String("warehouse"))
        return ReceiptMode::warehouse;
    if (name == QLatin1String("shop"))
        return ReceiptMode::shop;
    return ReceiptMode::split;
}

QString receiptModeName(ReceiptMode mode)
{
    switch (mode) {
    case ReceiptMode::warehouse:
        return QStringLiteral("warehouse");
    case ReceiptMode::shop:
        return QStringLiteral("shop");
    case ReceiptMode::split:
        break;
    }
    return QStringLiteral("split");
}

QString receiptModeLabel(ReceiptMode mode)
{
    switch (mode) {
    case ReceiptMode::warehouse:
        return QStringLiteral("Warehouse");
    case ReceiptMode::shop:
        return QStringLiteral("Shop");
    case ReceiptMode::split:
        break;
    }
    return QStringLiteral("Split WH + Shop");
}

QString splitFillLabel(SplitFill fill)
{
    return fill == SplitFill::toMax ? QStringLiteral("Auto (to Max)") : QStringLiteral("Manual");
}

std::optional<QString> defaultReceivingLocation(
    const QList<ShopifyLocation>& locations, const QString& setting, const LocationRoleConfig& roles)
{
    if (locations.isEmpty())
        return std::nullopt;
    QSet<QString> ids;
    for (const ShopifyLocation& location : locations)
        ids.insert(location.id);
    if (!setting.isEmpty() && ids.contains(setting))
        return setting;
    if (std::optional<QString> warehouse = roles.defaultForRole(LocationRole::warehouse, ids))
        return warehouse;
    if (locations.size() == 1)
        return locations.first().id;
    return std::nullopt;
}

ShopRoomIndex::ShopRoomIndex(const Catalogue& catalogue, int month, const std::optional<QSet<QString>>& only)
    : month_(month)
{
    if (only && only->isEmpty())
        return;
    for (const ProductRecord& product : catalogue) {
        for (qsizetype i = 0; i < product->variants.size(); ++i) {
            const QString& id = product->variants.at(i).id;
            if (!only || only->contains(id))
                variants_.insert(id, Place{product, i});
        }
    }
}

ShopRoom ShopRoomIndex::roomFor(const InvoiceLine& line, const QString& shopLocation) const
{
    const std::optional<QString> variantId = line.catalogueMatch ? line.catalogueMatch->shopifyVariantId : std::nullopt;
    if (variantId) {
        if (const auto found = variants_.constFind(*variantId); found != variants_.cend()) {
            const ProductVariant& variant = found->product->variants.at(found->variant);
            return {effectiveMaxStock(*found->product, variant, month_), variant.availableAt(shopLocation)};
        }
    }
    const QString text = line.productName + QLatin1Char(' ') + line.unitSize.value_or(QString());
    return {defaultMaxStockForText(text), 0};
}

LineAllocation seedLineAllocation(qint64 total, const InvoiceLine& line, const AllocationPlaces& places,
    const ShopRoomIndex& rooms, bool topUp, bool keepEmpty)
{
    if (total < 1 && !keepEmpty)
        return {};
    // No row is seeded beyond what a row may hold.
    total = std::clamp(total, qint64(0), kMaxAllocationQty);
    switch (places.mode) {
    case ReceiptMode::warehouse:
        if (!places.defaultLocation)
            return {};
        return {{*places.defaultLocation, total}};
    case ReceiptMode::shop:
        if (!places.shopLocation)
            return {};
        return {{*places.shopLocation, total}};
    case ReceiptMode::split:
        break;
    }
    if (!places.defaultLocation)
        return {};
    const bool shopJoins = places.shopLocation && *places.shopLocation != *places.defaultLocation;
    qint64 shopShare = 0;
    if (shopJoins && topUp && places.fill == SplitFill::toMax) {
        const ShopRoom room = rooms.roomFor(line, *places.shopLocation);
        shopShare = splitReceived(room.current, total, room.max);
    }
    LineAllocation rows{{*places.defaultLocation, total - shopShare}};
    if (shopJoins)
        rows.append({*places.shopLocation, shopShare});
    return rows;
}

bool isLinkedLine(const InvoiceLine& line) { return line.catalogueMatch && line.catalogueMatch->shopifyVariantId; }

bool needsQtyAttention(const InvoiceLine& line) { return line.qtyNeedsReview && !line.overrideQty; }

bool hasInvalidAllocations(const QList<InvoiceLine>& lines, const QList<LineAllocation>& allocations)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const InvoiceLine& line = lines.at(i);
        if (!line.receiveStock || line.totalBottlesReceived() < 1)
            continue;
        if (i >= allocations.size())
            return true;
        const LineAllocation& rows = allocations.at(i);
        if (std::none_of(rows.cbegin(), rows.cend(), [](const LocationAlloc& row) { return row.qty >= 1; }))
            return true;
    }
    return false;
}

std::optional<qsizetype> autoBalanceSplit(LineAllocation& rows, qsizetype edited, qint64 value, qint64 total)
{
    if (rows.size() != 2 || edited < 0 || edited > 1)
        return std::nullopt;
    const qsizetype other = 1 - edited;
    rows[other].qty = std::clamp(total - value, qint64(0), std::max(total, qint64(0)));
    return other;
}

bool addAllocationRow(LineAllocation& rows, const QList<ShopifyLocation>& locations, qint64 total,
    const std::optional<QString>& preferred)
{
    QSet<QString> used;
    for (const LocationAlloc& row : rows)
        used.insert(row.locationId);
    auto free = std::find_if(locations.cbegin(), locations.cend(),
        [&](const ShopifyLocation& l) { return preferred && l.id == *preferred && !used.contains(l.id); });
    if (free == locations.cend())
        free = std::find_if(
            locations.cbegin(), locations.cend(), [&used](const ShopifyLocation& l) { return !used.contains(l.id); });
    if (free == locations.cend())
        return false;
    rows.append({free->id, std::clamp(total - allocRowsSum(rows), qint64(0), kMaxAllocationQty)});
    return true;
}

QList<ShopifyLocation> allocationChoices(
    const LineAllocation& rows, qsizetype row, const QList<ShopifyLocation>& locations)
{
    QSet<QString> usedByOthers;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i != row)
            usedByOthers.insert(rows.at(i).locationId);
    }
    QList<ShopifyLocation> choices;
    for (const ShopifyLocation& location : locations) {
        if (!usedByOthers.contains(location.id))
            choices.append(location);
    }
    return choices;
}

QString allocationLocationLabel(const QString& locationId, const QList<ShopifyLocation>& locations)
{
    for (const ShopifyLocation& location : locations) {
        if (location.id == locationId)
            return location.name;
    }
    return locationId;
}

QString allocationWarning(const LineAllocation& rows, qint64 total)
{
    if (rows.isEmpty())
        return {};
    const qint64 sum = allocRowsSum(rows);
    if (sum == total)
        return {};
    const qint64 difference = sum < total ? total - sum : sum - total;
    return allocCounted(difference, QStringLiteral("btl")) + (sum < total ? " unallocated" : " over-allocated");
}

QString allocationSummary(const InvoiceLine& line)
{
    if (line.qtyIsSingles)
        return allocCounted(line.overrideQty.value_or(line.singlesQty), QStringLiteral("single"));
    return allocCounted(line.overrideQty.value_or(line.caseQty), QStringLiteral("case"))
        + QStringLiteral(" (\u00d7%1 = %2 btls)").arg(line.effectivePackSize()).arg(line.totalBottlesReceived());
}

std::optional<qint64> readConfirmedQty(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

QString qtyReadText(const InvoiceLine& line)
{
    QString raw = QStringLiteral("(blank / unreadable)");
    if (line.rawQty) {
        const double value = *line.rawQty;
        raw = value == std::floor(value) ? QString::number(qint64(value)) : QString::number(value, 'f', 2);
    }
    const bool whole = line.rawQty && *line.rawQty >= 1 && *line.rawQty == std::floor(*line.rawQty);
    return QStringLiteral("Read from invoice: ") + raw + (line.qtyIsSingles ? " singles" : " cases")
        + (whole ? QStringLiteral(" \u2014 far more than the invoice's total allows, so it was not received automatically.")
                 : QStringLiteral(" \u2014 this is not a whole quantity, so it was not received automatically."));
}

} // namespace ravelin
