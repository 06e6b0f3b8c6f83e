#pragma once

namespace ravelin {

class OpenWorkKinds;

// The stock operations the open-work list finishes or gives up: restock transfers.
void addStockOpenWork(OpenWorkKinds& kinds);

} // namespace ravelin
