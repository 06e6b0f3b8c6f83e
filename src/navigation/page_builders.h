#pragma once

#include "navigation/routes.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::navigation {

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

// The builders of the pages the router shows: each area registers the builders of
// its screens by route pattern.
class PageBuilders {
public:
    using Builder = std::function<QWidget*(const PageContext&)>;

    void add(const QString& pattern, Builder builder) { builders_.insert(pattern, std::move(builder)); }
    bool has(const QString& pattern) const { return builders_.contains(pattern); }
    // The page of the matched route; none when no area registered a builder for it.
    QWidget* build(const PageContext& context) const;

private:
    QHash<QString, Builder> builders_;
};

} // namespace ravelin::navigation
