#pragma once

#include <QList>
#include <QString>

#include <utility>

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::navigation {
class RouteTable;
class Router;
struct RouteSpec;
} // namespace ravelin::navigation

namespace ravelin::shell {

// The screen registry: the routes a shell tab can show (shell and tab-only routes), in
// registration order. A tab's route belongs to the route navigation::matchTab finds.
QList<const navigation::RouteSpec*> screenRegistry(const navigation::RouteTable& routes);

// The title and icon a tab of the route gets: its route's, else "Page" with the
// generic page icon.
std::pair<QString, QString> registryLookup(const navigation::RouteTable& routes, const QString& route);

// Installs the titles and icons of the application's routes (`areaRegistryProvider`)
// into the tab manager's lookup hook.
void initTabManagerLookup(state::ProviderContainer& container);

// Builds the screen of a tab: its route's builder, given the route's parameters and
// the tab id; a plain page with the route's title when it has none; null when no
// route accepts it.
QWidget* buildScreen(const navigation::RouteTable& routes, const QString& route, const QString& tabId,
    state::ProviderContainer& container, navigation::Router& router);

} // namespace ravelin::shell
