#pragma once

namespace ravelin {

class OpenWorkKinds;

// The purchasing operations the open-work list finishes or gives up: invoice commits,
// their rollbacks, purchase-order receipts and reorder orders.
void addPurchasingOpenWork(OpenWorkKinds& kinds);

} // namespace ravelin
