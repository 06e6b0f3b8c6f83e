#pragma once

#include "navigation/routes.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::navigation {
class PageBuilders;
class Router;
} // namespace ravelin::navigation

namespace ravelin::shell {

// One row of the screen registry: the tab title and Material icon of the routes it
// accepts, and the route pattern ("/suppliers/:id/compliance") whose page builder
// makes its screen. An exact row accepts only its route text, character for
// character; a pattern row accepts a route whose path has the pattern's segments
// (percent-decoded, empty ones dropped, the query ignored), parameters at the
// pattern's ":" places.
struct ScreenEntry {
    const navigation::RouteDef* route = nullptr;
    QString title;
    QString icon;
    bool exact = true;
    // The bar-tab rows decode the id segment once more.
    bool decodeParamsTwice = false;

    // The route's parameters when the row accepts it.
    std::optional<navigation::RouteMatch> match(const QString& route) const;
};

// The 68 rows in matching order: a route belongs to the first row that accepts it.
const QList<ScreenEntry>& screenRegistry();
const ScreenEntry* registryFor(const QString& route);

// The title and icon a tab of the route gets: its row's, else "Page" with the generic
// page icon.
std::pair<QString, QString> registryLookup(const QString& route);

// Installs the registry's titles and icons into the tab manager's lookup hook.
void initTabManagerLookup(state::ProviderContainer& container);

// Builds the screen of a tab: the page builder registered for the row's pattern,
// given the route's parameters and the tab id; a plain page with the row's title while
// no builder is registered for it.
QWidget* buildScreen(const ScreenEntry& entry, const QString& route, const QString& tabId,
    const navigation::PageBuilders& pages, state::ProviderContainer& container, navigation::Router& router);

} // namespace ravelin::shell
