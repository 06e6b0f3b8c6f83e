#pragma once

#include <QString>

class QVariant;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::navigation {

class Router;
struct RouteMatch;

// What a page is built from. A screen shown in a shell tab gets the id of that tab
// (to rename or close it); a page built outside the shell gets an empty one.
struct PageContext {
    const RouteMatch& match;
    const QVariant& arguments;
    state::ProviderContainer& container;
    Router& router;
    QString tabId = {};
};

} // namespace ravelin::navigation
