#include "navigation/route_table.h"
#include "navigation/router.h"
#include "navigation/routes.h"
#include "providers/area_registry.h"
#include "registry/application_areas.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::navigation;

namespace {

std::shared_ptr<const RouteTable> applicationRoutes() { return routeTableOf(applicationAreas()); }

struct Row {
    const char* name;
    AuthStatus auth;
    bool displayMode;
    bool usersExist;
    bool userSelected;
    const char* requested;
    const char* shown;
};

TEST(Router, RedirectRules)
{
    const Row rows[] = {
        {"loading sends everything to loading", AuthStatus::loading, false, false, false, "/", "/loading"},
        {"loading stays on loading", AuthStatus::loading, false, false, false, "/loading", "/loading"},
        {"signed out goes to login", AuthStatus::loggedOut, false, false, false, "/", "/login"},
        {"signed out keeps register", AuthStatus::loggedOut, false, false, false, "/register", "/register"},
        {"signed out keeps login", AuthStatus::loggedOut, false, false, false, "/login", "/login"},
        {"signed out: the display is not reachable", AuthStatus::loggedOut, true, false, false, "/customer-display",
            "/login"},
        {"setup needed", AuthStatus::needsSetup, false, false, false, "/finance/vat", "/setup"},
        {"setup needed, display mode does not matter", AuthStatus::needsSetup, true, true, false, "/", "/setup"},
        {"display mode takes every page", AuthStatus::loggedIn, true, true, false, "/user-select", "/customer-display"},
        {"display mode keeps the display", AuthStatus::loggedIn, true, false, false, "/customer-display",
            "/customer-display"},
        {"signed in leaves login for the dashboard", AuthStatus::loggedIn, false, false, false, "/login", "/"},
        {"signed in leaves loading", AuthStatus::loggedIn, false, false, false, "/loading", "/"},
        {"login with staff to pick goes on to user selection", AuthStatus::loggedIn, false, true, false, "/login",
            "/user-select"},
        {"staff to pick: every page asks for a user", AuthStatus::loggedIn, false, true, false, "/pos", "/user-select"},
        {"no staff users: no user selection", AuthStatus::loggedIn, false, false, false, "/pos", "/pos"},
        {"no staff users: user selection stays reachable", AuthStatus::loggedIn, false, false, false, "/user-select",
            "/user-select"},
        {"a selected user leaves user selection", AuthStatus::loggedIn, false, true, true, "/user-select", "/"},
        {"a selected user keeps the page", AuthStatus::loggedIn, false, true, true, "/finance/bank", "/finance/bank"},
        {"a signed-in till may open the display", AuthStatus::loggedIn, false, false, false, "/customer-display",
            "/customer-display"},
        {"the query is not part of the path", AuthStatus::loggedOut, false, false, false, "/register?x=1",
            "/register?x=1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const RouterState state{r.auth, r.usersExist && !r.userSelected, r.userSelected, r.displayMode};
        EXPECT_EQ(resolveLocation(state, r.requested), r.shown);
    }
}

// The router applies the rules to every navigation and again whenever its state
// changes; a redirected navigation does not carry its arguments to the page it lands on.
TEST(Router, FollowsItsStateAndDropsTheArgumentsOfARedirectedNavigation)
{
    Router router(applicationRoutes());
    QStringList shown;
    QObject::connect(&router, &Router::locationChanged,
        [&](const QString& location, const QVariant&) { shown.append(location); });
    EXPECT_EQ(router.location(), "/loading");

    router.go("/pos", 7);
    EXPECT_EQ(router.location(), "/loading");
    EXPECT_FALSE(router.arguments().isValid());
    EXPECT_TRUE(shown.isEmpty()) << "staying where it is tells nobody";

    router.setState(RouterState{AuthStatus::loggedIn, false, false, false});
    EXPECT_EQ(router.location(), "/");
    router.go("/pos", 7);
    EXPECT_EQ(router.arguments(), QVariant(7));

    router.setState(RouterState{AuthStatus::loggedIn, true, false, false});
    EXPECT_EQ(router.location(), "/user-select");
    EXPECT_FALSE(router.arguments().isValid());
    EXPECT_EQ(shown, (QStringList{"/", "/pos", "/user-select"}));
}

TEST(Routes, MatchInOrderWithDecodedParameters)
{
    const auto routes = applicationRoutes();
    const auto matchRoute = [&routes](const QString& location) { return navigation::matchRoute(*routes, location); };
    int shellRoutes = 0;
    for (const RouteSpec& r : routes->routes())
        shellRoutes += r.kind == RouteKind::Shell ? 1 : 0;
    EXPECT_EQ(shellRoutes, 67);

    const auto newSupplier = matchRoute("/suppliers/new");
    ASSERT_TRUE(newSupplier);
    EXPECT_EQ(newSupplier->route->pattern, "/suppliers/:id");
    EXPECT_EQ(newSupplier->params.value("id"), "new");
    EXPECT_EQ(matchRoute("/suppliers/find-stock")->route->pattern, "/suppliers/find-stock");
    EXPECT_EQ(matchRoute("/suppliers/orders/new")->route->pattern, "/suppliers/orders/new");

    const auto tab = matchRoute("/bar-tabs/Table%201%2Fwindow/add-items");
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->route->pattern, "/bar-tabs/:id/add-items");
    EXPECT_EQ(tab->params.value("id"), "Table 1/window");

    const auto callback = matchRoute("/oauth-callback?code=abc&state=xyz");
    ASSERT_TRUE(callback);
    EXPECT_EQ(callback->query.queryItemValue("code"), "abc");
    EXPECT_EQ(matchRoute("/pos/tip")->route->kind, RouteKind::FullWindow);
    EXPECT_FALSE(matchRoute("/advent").has_value());
}

} // namespace

// The application's routes declared in the opposite order match every location alike.
TEST(Routes, MatchingDoesNotDependOnTheOrderOfDeclaration)
{
    const auto routes = applicationRoutes();
    RouteTable reversed;
    for (auto it = routes->routes().rbegin(); it != routes->routes().rend(); ++it)
        reversed.add(*it);
    QStringList locations{"/", "/orders/", "/orders?x=1", "/nowhere", "/bar-tabs/t%252F1"};
    const QRegularExpression parameter(":[A-Za-z]+");
    for (const RouteSpec& route : routes->routes()) {
        for (const char* value : {"new", "orders", "write-offs", "stock-check", "a%2Fb"})
            locations.append(QString(route.pattern).replace(parameter, QString::fromUtf8(value)));
    }
    const auto patternOf = [](const std::optional<RouteMatch>& match) {
        return match ? match->route->pattern : QStringLiteral("<none>");
    };
    for (const QString& location : locations) {
        SCOPED_TRACE(location.toStdString());
        EXPECT_EQ(patternOf(matchRoute(reversed, location)), patternOf(matchRoute(*routes, location)));
        EXPECT_EQ(patternOf(matchTab(reversed, location)), patternOf(matchTab(*routes, location)));
    }
}
