/*
 * Builds the count and report routes by appending the session id as it stands, and moves pages
 * between tabs through the tab manager or, for a page without a tab, through the router.
 */
#include "screens/stock_take/stock_take_routes.h"

#include "navigation/router.h"
#include "platform/detached_task.h"
#include "providers/shell/tab_manager_provider.h"
#include "state/provider_container.h"

namespace ravelin::stock_take {

QString countRoute(const QString& sessionId) { return QStringLiteral("/stock-take/count/") + sessionId; }

QString reportRoute(const QString& sessionId) { return QStringLiteral("/stock-take/report/") + sessionId; }

void openInNewTab(state::ProviderContainer& container, const QString& route)
{
    container.notifier(tabManagerProvider).openOrFocus(route, std::nullopt, std::nullopt, true);
}

void replacePage(state::ProviderContainer& container, navigation::Router& router, const QString& tabId, const QString& route)
{
    if (tabId.isEmpty()) {
        router.go(route);
        return;
    }
    // The new tab is asked for before the old one starts closing, and the closing runs detached
    // because this function cannot wait for it.
    TabManagerNotifier& tabs = container.notifier(tabManagerProvider);
    tabs.openOrFocus(route, std::nullopt, std::nullopt, true);
    platform::startDetached(tabs.closeTab(tabId), QStringLiteral("stock-take-replace-tab"));
}

} // namespace ravelin::stock_take
