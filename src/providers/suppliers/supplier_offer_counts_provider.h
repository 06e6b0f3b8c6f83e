#pragma once

#include "state/provider.h"

#include <QHash>
#include <QString>

namespace ravelin {

// Variant id → the number of active supplier catalogue rows mapped to it, made in one pass
// over the rows each time the active catalogue changes.
extern const state::Provider<QHash<QString, int>> supplierOfferCountsProvider;

} // namespace ravelin
