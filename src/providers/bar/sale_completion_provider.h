#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class SaleCompletion;

// The program's one record of the sales being made orders, so that a sale the payment
// road takes up again is resumed, never made a second order.
extern const state::Provider<std::shared_ptr<SaleCompletion>> saleCompletionProvider;

} // namespace ravelin
