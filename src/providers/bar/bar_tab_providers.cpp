/*
 * Derives a single number from barTabsProvider and, by watching it, follows the list as tabs come
 * and go.
 */
#include "providers/bar/bar_tab_providers.h"

#include "providers/bar/bar_tabs_notifier.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<int> openBarTabsCountProvider(QStringLiteral("openBarTabsCountProvider"), [](state::Ref& ref) {
    const auto tabs = ref.watch(barTabsProvider);
    return tabs.hasError() ? 0 : static_cast<int>(tabs.valueOr({}).size());
});

} // namespace ravelin
