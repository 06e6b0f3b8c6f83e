/*
 * Ties a tab's route text to the registered routes: its title and icon, and the widget that shows
 * it. Both go through navigation::matchTab, so a tab's label and its screen come from the same
 * route.
 */
#include "screens/shell/screen_registry.h"

#include "models/app_tab.h"
#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/routes.h"
#include "providers/area_registry.h"
#include "providers/shell/tab_manager_provider.h"
#include "state/provider_container.h"
#include "widgets/plain_pages.h"

#include <QVariant>
#include <QWidget>

namespace ravelin::shell {

QList<const navigation::RouteSpec*> screenRegistry(const navigation::RouteTable& routes)
{
    // Holds pointers to the table's own specs, not copies, so the result may be used only while
    // the table keeps them.
    QList<const navigation::RouteSpec*> result;
    for (const navigation::RouteSpec& route : routes.routes()) {
        if (route.kind != navigation::RouteKind::FullWindow)
            result.append(&route);
    }
    return result;
}

std::pair<QString, QString> registryLookup(const navigation::RouteTable& routes, const QString& route)
{
    if (const auto match = navigation::matchTab(routes, route))
        return {match->route->title, match->route->icon};
    return {QStringLiteral("Page"), AppTab::kPageIcon};
}

void initTabManagerLookup(state::ProviderContainer& container)
{
    const auto routes = routeTableOf(container.read(areaRegistryProvider));
    // The hook is called long after this function has returned, so the lambda holds its own copy
    // of the routes handle instead of a reference to the local.
    container.read(tabLookupHookProvider)->lookup = [routes](const QString& route) {
        return registryLookup(*routes, route);
    };
}

QWidget* buildScreen(const navigation::RouteTable& routes, const QString& route, const QString& tabId,
    state::ProviderContainer& container, navigation::Router& router)
{
    const auto match = navigation::matchTab(routes, route);
    if (!match)
        return nullptr;
    // A route may be registered without a builder; its tab still opens, with the title alone.
    if (!match->route->builder)
        return ui::placeholderPage(match->route->title);
    // A tab is built from its route text, so there are no arguments to hand to the builder.
    const QVariant noArguments;
    return match->route->builder({*match, noArguments, container, router, tabId});
}

} // namespace ravelin::shell
