#pragma once

namespace ravelin {

// Which price a price filter reads: the shop's selling price or the supplier's cost.
enum class PriceBasis { selling, cost };

} // namespace ravelin
