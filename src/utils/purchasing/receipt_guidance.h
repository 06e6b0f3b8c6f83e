#pragma once

#include "models/accounts/location_role_config.h"
#include "models/online_store/shopify_location.h"
#include "models/purchasing/invoice_line.h"
#include "utils/purchasing/stock_allocation.h"

#include <QList>
#include <QString>

#include <optional>

// What the Stock Receipt step tells the user when a line to be received has nowhere to
// go, and which location a row added by hand starts at. Pure computation over values.
namespace ravelin {

// Why Continue is held on the Stock Receipt step, and what to do about it: no location
// loaded, no warehouse for the warehouse and split modes, no shop for the shop mode, or
// rows left at 0 bottles. Empty when nothing holds the step.
QString receiptBlockedText(const QList<InvoiceLine>& lines, const QList<LineAllocation>& allocations,
    const AllocationPlaces& places, bool locationsLoaded);

// The location a row added in this mode starts at: in the warehouse mode the default
// receiving location, else the first location that is neither the shop nor given the
// shop's or the bar's role; in the shop mode the shop location. None in the split mode
// (which adds no rows) or when no location fits.
std::optional<QString> modeLocation(const AllocationPlaces& places, const QList<ShopifyLocation>& locations,
    const LocationRoleConfig& roles);

} // namespace ravelin
