#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace ravelin::navigation {

// Full-window pages cover the shell; shell pages are shown inside it.
enum class RouteKind { FullWindow, Shell };

struct RouteDef {
    QString pattern; // segments starting with ":" are parameters
    QString name;
    RouteKind kind;
};

struct RouteMatch {
    const RouteDef* route = nullptr;
    QString path; // the location without its query
    QHash<QString, QString> params; // percent-decoded
    QUrlQuery query;
};

// The routes in matching order: the full-window pages before and after the shell's.
const QList<RouteDef>& allRoutes();

// The first route that matches the location's path, with its parameters.
std::optional<RouteMatch> matchRoute(const QString& location);

// The path of a location, without its query or fragment.
QString pathOf(const QString& location);

} // namespace ravelin::navigation
