#include "utils/stock/restock_lines.h"

#include "utils/prefetch.h"
#include "utils/stock/reorder_qty.h"

#include <algorithm>

namespace ravelin {

namespace {

const Supplier* supplierOf(const QList<Supplier>& suppliers, const std::optional<QString>& id)
{
    if (!id)
        return nullptr;
    const auto found = std::find_if(
        suppliers.cbegin(), suppliers.cend(), [&](const Supplier& supplier) { return supplier.id == *id; });
    return found == suppliers.cend() ? nullptr : &*found;
}

} // namespace

RestockLineLookup::RestockLineLookup(const QList<RestockItem>& lines)
{
    byId_.reserve(lines.size());
    for (const RestockItem& line : lines) {
        byId_.insert(line.id, &line);
        if (line.supplierChosen && !chosen_.contains(line.variantId))
            chosen_.insert(line.variantId, &line);
    }
}

qint64 RestockPlacement::suggestedQty(qint64 stock, qint64 level) const
{
    return reorderSuggestedQty(byBottle, quantityPackSize(offer), stock, level);
}

RestockPlacement placementFor(const QString& variantId, const QList<SupplierOffer>& offers,
    const RestockLineLookup& lines, const QList<Supplier>& suppliers)
{
    RestockPlacement placement;
    placement.cheapest = cheapestOffer(offers);
    const std::optional<QString> cheapestSupplier
        = placement.cheapest ? std::optional<QString>(placement.cheapest->supplierId) : std::nullopt;
    QString cheapestLineId = RestockItem::stableId(variantId, cheapestSupplier);
    const RestockItem* held = lines.line(cheapestLineId);
    const RestockItem* chosen = held ? nullptr : lines.chosenFor(variantId);
    if (chosen) {
        placement.supplierId = chosen->supplierId;
        placement.lineId = RestockItem::stableId(variantId, chosen->supplierId);
        placement.offer = offerFrom(offers, chosen->supplierId);
        placement.byBottle = chosen->orderByBottle;
        placement.chosenIsCheapest
            = placement.offer && placement.cheapest && placement.offer->supplierId == placement.cheapest->supplierId;
        return placement;
    }
    placement.supplierId = cheapestSupplier;
    placement.lineId = std::move(cheapestLineId);
    placement.offer = placement.cheapest;
    placement.byBottle = held ? held->orderByBottle : ordersByBottle(supplierOf(suppliers, cheapestSupplier));
    return placement;
}

RestockItem newRestockLine(const ShopifyProduct& product, const ProductVariant& variant,
    const RestockPlacement& placement, const RestockFigures& figures, const RestockAuthor& author)
{
    RestockItem line;
    line.variantId = variant.id;
    line.productTitle = product.title;
    if (variant.title != ProductVariant::kDefaultTitle)
        line.variantTitle = variant.title;
    line.sku = variant.sku;
    line.productId = product.id;
    line.imageUrl = product.imageUrl;
    // Placed at the supplier as a move would place it, but not by hand.
    line.placeAt(pricedFrom(placement.offer, placement.supplierId, placement.byBottle, placement.chosenIsCheapest),
        placement.lineId);
    line.cheapestBottleCost
        = placement.cheapest ? std::optional<double>(placement.cheapest->bottleCost) : std::nullopt;
    line.qty = placement.suggestedQty(figures.stock, figures.level);
    line.suggestedQty = line.qty;
    line.reason = figures.reason;
    line.soldQty = figures.soldQty;
    line.stockAtAdd = figures.stock;
    line.thresholdAtAdd = figures.level;
    line.addedBy = author.userName;
    line.addedByDeviceId = author.deviceId;
    line.addedAt = author.now;
    line.source = figures.source;
    return line;
}

QList<RestockItem> generatedRestockLines(const QList<RestockSuggestion>& suggestions, const RestockOffers& offers,
    const QList<RestockItem>& current, const QList<Supplier>& suppliers, const RestockAuthor& author)
{
    static const QList<SupplierOffer> none;
    const RestockLineLookup lookup(current);
    QList<RestockItem> lines;
    lines.reserve(suggestions.size());
    for (qsizetype i = 0; i < suggestions.size(); ++i) {
        // The variants and products of the suggestions lie scattered: those a few ahead
        // are loaded while this one is placed.
        if (i + kPrefetchFar < suggestions.size())
            prefetch(suggestions[i + kPrefetchFar].variant);
        if (i + kPrefetchNear < suggestions.size()) {
            prefetch(suggestions[i + kPrefetchNear].variant->id.constData());
            prefetch(suggestions[i + kPrefetchNear].product.get());
        }
        const RestockSuggestion& suggestion = suggestions[i];
        const QString& variantId = suggestion.variant->id;
        // The variant's offers where the map holds them, not a copy to let go again.
        const auto offered = offers.constFind(variantId);
        const RestockPlacement placement
            = placementFor(variantId, offered == offers.cend() ? none : *offered, lookup, suppliers);
        lines.append(newRestockLine(*suggestion.product, *suggestion.variant, placement,
            {suggestion.stock, suggestion.threshold, suggestion.reason, RestockSource::sales, suggestion.soldQty},
            author));
    }
    return lines;
}

} // namespace ravelin
