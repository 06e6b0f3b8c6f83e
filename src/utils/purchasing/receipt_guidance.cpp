#include "utils/purchasing/receipt_guidance.h"

#include <algorithm>

namespace ravelin {

QString receiptBlockedText(const QList<InvoiceLine>& lines, const QList<LineAllocation>& allocations,
    const AllocationPlaces& places, bool locationsLoaded)
{
    if (!hasInvalidAllocations(lines, allocations))
        return {};
    // A line given rows by hand that hold no bottles: the places are there, the bottles not.
    bool unseeded = false;
    for (qsizetype i = 0; i < lines.size() && i < allocations.size(); ++i) {
        if (allocations.at(i).isEmpty() && hasInvalidAllocations({lines.at(i)}, {allocations.at(i)}))
            unseeded = true;
    }
    const QString noBottles = QStringLiteral("A line to receive has no bottles at any location. Enter its bottles, or "
                                             "clear its receive tick to leave it out.");
    if (!unseeded && locationsLoaded)
        return noBottles;
    if (!locationsLoaded)
        return QStringLiteral("No Shopify locations are loaded, so there is nowhere to receive these bottles. Check "
                              "the Shopify connection in Settings, then pick the receipt mode again.");
    if (places.mode != ReceiptMode::shop && !places.defaultLocation)
        return QStringLiteral("No warehouse is set, so these bottles have nowhere to go. Mark a location as the "
                              "Warehouse in Settings \u2192 Stock, or choose \"Warehouse\" here and pick a location "
                              "for each line with \"+ Add location\".");
    if (places.mode == ReceiptMode::shop && !places.shopLocation)
        return QStringLiteral("No shop location is set, so these bottles have nowhere to go. Mark a location as the "
                              "Shop in Settings \u2192 Stock, or choose \"Warehouse\" here and pick a location for "
                              "each line with \"+ Add location\".");
    return noBottles;
}

std::optional<QString> modeLocation(const AllocationPlaces& places, const QList<ShopifyLocation>& locations,
    const LocationRoleConfig& roles)
{
    switch (places.mode) {
    case ReceiptMode::shop:
        return places.shopLocation;
    case ReceiptMode::split:
        return std::nullopt;
    case ReceiptMode::warehouse:
        break;
    }
    if (places.defaultLocation)
        return places.defaultLocation;
    const auto storeRoom = std::find_if(locations.cbegin(), locations.cend(), [&](const ShopifyLocation& location) {
        const std::optional<LocationRole> role = roles.roleOf(location.id);
        return location.id != places.shopLocation.value_or(QString()) && role != LocationRole::shop
            && role != LocationRole::bar;
    });
    if (storeRoom == locations.cend())
        return std::nullopt;
    return storeRoom->id;
}

} // namespace ravelin
