#pragma once

#include "app/routes.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::app {

class Router;

// What a page is built from. A screen shown in a shell tab gets the id of that tab
// (to rename or close it); a page built outside the shell gets an empty one.
struct PageContext {
    const RouteMatch& match;
    const QVariant& arguments;
    state::ProviderContainer& container;
    Router& router;
    QString tabId = {};
};

// Builds the page the router shows for a route: each area registers the builders
// of its screens by route pattern; a route without one shows a plain page with its
// title.
class PageBuilders {
public:
    using Builder = std::function<QWidget*(const PageContext&)>;

    PageBuilders();

    void add(const QString& pattern, Builder builder) { builders_.insert(pattern, std::move(builder)); }
    bool has(const QString& pattern) const { return builders_.contains(pattern); }
    QWidget* build(const PageContext& context) const;

    // The page shown for a route that nothing else builds yet.
    static QWidget* placeholder(const QString& title);

private:
    QHash<QString, Builder> builders_;
};

} // namespace ravelin::app
