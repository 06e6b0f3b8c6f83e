/*
 * Gives a fixed count of 0, whatever the container holds.
 */
#include "providers/orders_providers.h"

namespace ravelin {

const state::Provider<int> unfulfilledOrdersCountProvider(
    QStringLiteral("unfulfilledOrdersCountProvider"), [](state::Ref&) { return 0; });

} // namespace ravelin
