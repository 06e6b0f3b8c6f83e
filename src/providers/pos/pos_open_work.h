#pragma once

namespace ravelin {

class OpenWorkKinds;

// The sales the open-work list finishes or gives up: till sales and bar tabs' payments,
// on the till's sale road.
void addPosOpenWork(OpenWorkKinds& kinds);

} // namespace ravelin
