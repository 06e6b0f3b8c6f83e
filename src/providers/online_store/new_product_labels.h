#pragma once

#include "models/online_store/catalogue.h"

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The shelf labels queued for products created as drafts, as the catalogue download
// sees them. The area that keeps the label queue gives it to the registry's services;
// without it a download activates nothing.
class NewProductLabels {
public:
    virtual ~NewProductLabels() = default;

    // Turns the labels of new products that the downloaded catalogue shows active into
    // ordinary price changes; gives how many. A failed write reaches the caller.
    virtual QCoro::Task<int> activate(state::ProviderContainer& container, Catalogue products) const = 0;
};

} // namespace ravelin
