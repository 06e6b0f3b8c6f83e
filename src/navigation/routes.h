#pragma once

#include <QHash>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace ravelin::navigation {

class RouteTable;
struct RouteSpec;

struct RouteMatch {
    const RouteSpec* route = nullptr;
    QString path; // the location without its query
    QHash<QString, QString> params; // percent-decoded
    QUrlQuery query;
};

// Where two routes accept the same location, the more specific one wins: a literal
// segment beats a parameter at the first position where their kinds differ; routes
// alike to the end keep registration order.

// The router's match: a full-window or shell route whose pattern has the path's
// segments (split while encoded, so that an encoded "/" stays inside a parameter),
// with the parameters percent-decoded and the location's query.
std::optional<RouteMatch> matchRoute(const RouteTable& routes, const QString& location);

// A shell tab's match (shell and tab-only routes). A pattern without parameters
// accepts only its own text, character for character; one with parameters accepts a
// route whose path has its segments (percent-decoded, empty ones dropped, the query
// ignored), parameters at its ":" places.
std::optional<RouteMatch> matchTab(const RouteTable& routes, const QString& route);

// The path of a location, without its query or fragment.
QString pathOf(const QString& location);

} // namespace ravelin::navigation
