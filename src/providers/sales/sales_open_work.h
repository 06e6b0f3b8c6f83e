#pragma once

namespace ravelin {

class OpenWorkKinds;

// The sales operations the open-work list finishes or gives up: sales moved to the bar.
void addSalesOpenWork(OpenWorkKinds& kinds);

} // namespace ravelin
