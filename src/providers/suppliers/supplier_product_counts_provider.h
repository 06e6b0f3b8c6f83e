#pragma once

#include "models/suppliers/supplier_product.h"
#include "state/provider.h"

#include <QHash>
#include <QList>
#include <QString>

namespace ravelin {

// Supplier id → the number of its catalogue rows given.
QHash<QString, int> productCountsBySupplier(const QList<SupplierProduct>& rows);

// Supplier id → the number of its active catalogue rows, counted in one pass each time
// the active catalogue changes.
extern const state::Provider<QHash<QString, int>> supplierProductCountsProvider;

} // namespace ravelin
