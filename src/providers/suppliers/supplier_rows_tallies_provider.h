#pragma once

#include "state/provider.h"
#include "utils/suppliers/price_list_freshness.h"

#include <QHash>
#include <QString>

namespace ravelin {

// Supplier id → the tally of its active catalogue rows, gathered in one pass each time
// the active catalogue changes; the product counts and price-list standings are read
// from it, so a change goes over the rows once for both.
extern const state::Provider<QHash<QString, SupplierRowsTally>> supplierRowsTalliesProvider;

} // namespace ravelin
