#pragma once

#include "providers/online_store/new_product_labels.h"

namespace ravelin {

// The catalogue download's view of the shelf-label queue: its activation of the
// labels of new products.
class QueuedNewProductLabels : public NewProductLabels {
public:
    QCoro::Task<int> activate(state::ProviderContainer& container, Catalogue products) const override;
};

} // namespace ravelin
