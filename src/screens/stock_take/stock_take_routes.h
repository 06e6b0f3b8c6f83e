#pragma once

#include <QString>

namespace ravelin::navigation {
class Router;
}
namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::stock_take {

inline const QString kStockTakeListRoute = QStringLiteral("/stock-take");
inline const QString kStockTakeSetupRoute = QStringLiteral("/stock-take/setup");

QString countRoute(const QString& sessionId);
QString reportRoute(const QString& sessionId);

// Opens the route in a tab of its own, even when one is open already.
void openInNewTab(state::ProviderContainer& container, const QString& route);
// Puts the route in the page's place: a page of a tab hands its tab over to a new tab of
// the route; a page outside the shell goes there.
void replacePage(state::ProviderContainer& container, navigation::Router& router, const QString& tabId, const QString& route);

} // namespace ravelin::stock_take
