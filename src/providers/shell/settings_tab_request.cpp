/*
 * Leaves a tab request in a shared notifier, then brings up Settings through the tab manager.
 */
#include "providers/shell/settings_tab_request.h"

#include "providers/shell/shell_routes.h"
#include "providers/shell/tab_manager_provider.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<SettingsTabRequestNotifier> settingsTabRequestProvider(
    QStringLiteral("settingsTabRequestProvider"));

void openSettingsAt(state::ProviderContainer& container, const QString& tabTitle)
{
    // The request goes first, so a settings screen built by the opening finds it.
    container.notifier(settingsTabRequestProvider).request(tabTitle);
    container.notifier(tabManagerProvider).openOrFocus(kSettingsPath);
}

} // namespace ravelin
