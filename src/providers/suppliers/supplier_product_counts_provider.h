#pragma once

#include "state/provider.h"
#include "utils/suppliers/price_list_freshness.h"

#include <QHash>
#include <QString>

namespace ravelin {

// Supplier id → the number of rows its tally counted.
QHash<QString, int> productCountsBySupplier(const QHash<QString, SupplierRowsTally>& tallies);

// Supplier id → the number of its active catalogue rows, read from the rows' tallies
// (`supplierRowsTalliesProvider`) each time the active catalogue changes.
extern const state::Provider<QHash<QString, int>> supplierProductCountsProvider;

} // namespace ravelin
