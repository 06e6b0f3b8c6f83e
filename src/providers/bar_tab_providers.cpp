/*
 * Gives a constant count of zero, without reading any state.
 */
#include "providers/bar_tab_providers.h"

namespace ravelin {

const state::Provider<int> openBarTabsCountProvider(
    QStringLiteral("openBarTabsCountProvider"), [](state::Ref&) { return 0; });

} // namespace ravelin
