#pragma once

namespace ravelin {

// Where an entry of the restock list came from, and why it was added.
enum class RestockSource { pos, orders };
enum class RestockReason { manual, picking };

} // namespace ravelin
