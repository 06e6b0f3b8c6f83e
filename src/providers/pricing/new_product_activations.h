#pragma once

#include "models/online_store/catalogue.h"
#include "models/pricing/price_label_change.h"
#include "repositories/pricing/firestore_price_label_repository.h"

#include <QList>

namespace ravelin {

// What activating the queue's new-product entries writes: for each pending one, in
// queue order, whose product the catalogue shows active (of two products with one id,
// the later), its variant's live price, or the entry's own when the variant or its
// price cannot be read.
QList<FirestorePriceLabelRepository::Activation> newProductActivations(
    const QList<PriceLabelChange>& queue, const Catalogue& products);

} // namespace ravelin
