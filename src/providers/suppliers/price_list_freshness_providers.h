#pragma once

#include "state/provider.h"
#include "utils/suppliers/price_list_freshness.h"

#include <QHash>
#include <QString>

#include <optional>

namespace ravelin {

// Every stock supplier's price-list standing, worked out at the time of computing from
// the active catalogue rows' tallies and the suppliers, again whenever either changes.
extern const state::Provider<QHash<QString, PriceListStanding>> priceListStandingsProvider;
// One supplier's standing; none for a service supplier or an id not on the list.
extern const state::Family<state::Provider<std::optional<PriceListStanding>>, QString> priceListStandingForProvider;

} // namespace ravelin
