#pragma once

namespace ravelin {

class OpenWorkKinds;

// The sales the open-work list finishes or gives up: bar tabs' payments, on the till's
// sale road (till sales, whose screens tell of their gift cards, have the till's own list).
void addPosOpenWork(OpenWorkKinds& kinds);

} // namespace ravelin
