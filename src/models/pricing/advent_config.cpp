/*
 * Turns the gift-set defaults into a stored map and back, using the same keys both ways and the
 * struct's initial values for whatever is missing.
 */
#include "models/pricing/advent_config.h"

#include "models/stored_fields.h"

#include <algorithm>

namespace ravelin {

QVariantMap AdventConfig::toMap() const
{
    return {{kConsumablesExVat, consumablesExVat}, {kMarginPct, marginPct}, {kSetsPerBottle, setsPerBottle},
        {kFlightSize, flightSize}};
}

AdventConfig AdventConfig::fromMap(const QVariantMap& map)
{
    AdventConfig config;
    config.consumablesExVat = stored::checkedPounds(map, kConsumablesExVat).value_or(config.consumablesExVat);
    config.marginPct = stored::checkedPounds(map, kMarginPct).value_or(config.marginPct);
    // The lower bound keeps the count above zero: a stored 0 becomes 1, and 5000 becomes 1000.
    config.setsPerBottle =
        std::clamp<qint64>(stored::checkedWhole(map, kSetsPerBottle).value_or(config.setsPerBottle), 1, kMostSetsPerBottle);
    config.flightSize =
        std::clamp<qint64>(stored::checkedWhole(map, kFlightSize).value_or(config.flightSize), 1, kMostFlightSize);
    return config;
}

} // namespace ravelin
