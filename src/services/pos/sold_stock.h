#pragma once

#include "models/online_store/catalogue_updates.h"
#include "models/pos/paid_sale.h"

#include <QList>
#include <QString>

namespace ravelin {

// The stock a paid sale took: each line of a variant, gift cards sold left out, less its
// quantity at the location it names, else at the bar's for a bar tab and the shop's for
// a till sale.
QList<VariantStockDelta> soldStock(const PaidSale& sale, const QString& shopLocationId, const QString& barLocationId);

} // namespace ravelin
