/*
 * Matches a location or a saved tab's text against the declared route patterns and extracts the
 * parameters. matchRoute and matchTab each supply a test for a single route, and bestMatch runs it
 * over the whole table and keeps the most specific hit. A match points at its route inside the
 * table, so it must not outlive the table.
 */
#include "navigation/routes.h"

#include "navigation/route_table.h"

#include <QUrl>

namespace ravelin::navigation {

namespace {

bool isParameter(const QString& segment) { return segment.startsWith(u':'); }

QStringList patternSegments(const RouteSpec& route) { return route.pattern.split(u'/', Qt::SkipEmptyParts); }

// Whether the pattern a is more specific than b: a literal where b has a parameter at
// the first position where their kinds differ.
bool moreSpecific(const QStringList& a, const QStringList& b)
{
    // For "/orders/new" against "/orders/:id" the first segments are both literals, and the second
    // decides for "new". Two patterns with the same kinds throughout give false both ways.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (isParameter(a[i]) != isParameter(b[i]))
            return !isParameter(a[i]);
    }
    return false;
}

// The most specific route the acceptor matches, earlier registration first on a tie.
template <typename Accept>
std::optional<RouteMatch> bestMatch(const RouteTable& routes, Accept accept)
{
    std::optional<RouteMatch> best;
    QStringList bestSegments;
    for (const RouteSpec& route : routes.routes()) {
        const QStringList segments = patternSegments(route);
        auto match = accept(route, segments);
        // A later route replaces the best one only when strictly more specific, which keeps the
        // earlier of two equals.
        if (match && (!best || moreSpecific(segments, bestSegments))) {
            best = std::move(match);
            bestSegments = segments;
        }
    }
    return best;
}

// The percent-decoded segments of a route's path, empty ones dropped.
QStringList decodedSegments(const QString& route)
{
    QStringList result;
    // Splitting comes before decoding: "/tab/a%2Fb" gives "tab" and "a/b", where decoding first
    // would give three segments.
    const QString path = QUrl(route).path(QUrl::FullyEncoded);
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts))
        result.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    return result;
}

} // namespace

QString pathOf(const QString& location)
{
    const QUrl url(location);
    const QString path = url.path();
    // A location with only a query, such as "?x=1", counts as the root.
    return path.isEmpty() ? QStringLiteral("/") : path;
}

std::optional<RouteMatch> matchRoute(const RouteTable& routes, const QString& location)
{
    const QUrl url(location);
    const QString path = pathOf(location);
    // Split the encoded path, so that an encoded "/" inside a parameter stays in it.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    return bestMatch(routes, [&](const RouteSpec& route, const QStringList& pattern) -> std::optional<RouteMatch> {
        // Requiring equal segment counts also makes it safe to index both lists together below.
        // For "/" both are empty, so the root pattern matches without entering the loop.
        if (route.kind == RouteKind::ShellTabOnly || pattern.size() != segments.size())
            return std::nullopt;
        RouteMatch match{&route, path, {}, QUrlQuery(url)};
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            // The name is stored without its colon, so ":id" is read back as "id". Literals are
            // compared with the segment still encoded.
            if (isParameter(pattern[i]))
                match.params.insert(pattern[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
            else if (pattern[i] != segments[i])
                return std::nullopt;
        }
        return match;
    });
}

std::optional<RouteMatch> matchTab(const RouteTable& routes, const QString& text)
{
    const QStringList given = decodedSegments(text);
    return bestMatch(routes, [&](const RouteSpec& route, const QStringList& pattern) -> std::optional<RouteMatch> {
        if (route.kind == RouteKind::FullWindow)
            return std::nullopt;
        // Exact text means that a query or a trailing slash stops such a tab from matching:
        // "/stock?x=1" is not "/stock".
        if (!route.pattern.contains(u':')) {
            if (text != route.pattern)
                return std::nullopt;
            return RouteMatch{&route, text, {}, {}};
        }
        if (pattern.size() != given.size())
            return std::nullopt;
        RouteMatch match{&route, pathOf(text), {}, QUrlQuery(QUrl(text))};
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            if (!isParameter(pattern[i])) {
                if (pattern[i] != given[i])
                    return std::nullopt;
                continue;
            }
            // The segment has been decoded once by now. With the second pass "a%252Fb", already
            // "a%2Fb" here, becomes "a/b"; without it the parameter stays "a%2Fb".
            match.params.insert(pattern[i].mid(1),
                route.decodeParamsTwice ? QUrl::fromPercentEncoding(given[i].toUtf8()) : given[i]);
        }
        return match;
    });
}

} // namespace ravelin::navigation
