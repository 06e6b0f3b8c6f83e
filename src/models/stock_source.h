#pragma once

namespace ravelin {

// Where stock is kept: in the online store (the default) or by the application.
enum class StockSource { shopify, appManaged };

} // namespace ravelin
