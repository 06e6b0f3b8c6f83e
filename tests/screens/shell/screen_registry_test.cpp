/*
 * Checks the application's route table from three sides: that its rows are distinct and which of
 * them the router cannot reach, which row and parameters a given path leads to, and what widget is
 * built for a path. The first two tests read one shared table of the real areas. The third copies
 * two rows into a small table of its own, so that it can swap in a builder without touching the
 * shared rows.
 */
#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/router.h"
#include "navigation/routes.h"
#include "providers/area_registry.h"
#include "registry/application_areas.h"
#include "screens/shell/screen_registry.h"
#include "screens/shell/shell_fixture.h"

#include <QLabel>
#include <QSet>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::shell;

namespace {

// The application's routes.
const navigation::RouteTable& registryRoutes()
{
    // The areas are made on the first call and held for the rest of the run, because the caller
    // gets a reference to their routes. Held in a plain local, they would be gone before the
    // reference was used.
    static const std::shared_ptr<const AreaRegistry> areas = applicationAreas();
    return areas->routes();
}

// Matches as a tab does, which is not the same as the router's matchRoute: "/advent" finds a row
// here although the router has no route for it.
std::optional<navigation::RouteMatch> registryFor(const QString& route) { return navigation::matchTab(registryRoutes(), route); }

} // namespace

TEST(ScreenRegistry, EveryRowHasAPageRouteAndTheRouterKnowsAllButTwo)
{
    // With no rows the loop below would check nothing.
    ASSERT_FALSE(screenRegistry(registryRoutes()).isEmpty());
    QStringList withoutRouterRoute;
    QSet<QString> patterns;
    for (const navigation::RouteSpec* entry : screenRegistry(registryRoutes())) {
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(patterns.contains(entry->pattern)) << "one row per route: " << entry->pattern.toStdString();
        patterns.insert(entry->pattern);
        // A pattern with parameters is turned into a path that could be visited:
        // "/suppliers/:id/reorder" becomes "/suppliers/xid/reorder". The replacement edits in
        // place, so it works on a copy of the pattern.
        if (!navigation::matchRoute(registryRoutes(), entry->pattern.contains(':') ? QString(entry->pattern).replace(":", "x")
                                                                             : entry->pattern))
            withoutRouterRoute.append(entry->pattern);
    }
    // The comparison is by order too, so moving these rows past each other in the registry fails
    // here. A new row without a router route has to be added to the list.
    EXPECT_EQ(withoutRouterRoute, QStringList({"/advent", "/suppliers/:id/reorder"}));
}

TEST(ScreenRegistry, MatchingInOrder)
{
    // Fixed words win over parameters: "/suppliers/reorder" is the Reorder page, not a supplier
    // called reorder. Where no fixed row exists the word becomes the parameter, as "stock-check"
    // does for orderId.
    const struct {
        const char* route;
        const char* title; // empty: no row
        // The id "t/1" comes from "t%252F1" by decoding twice: first to "t%2F1", then to "t/1".
        // The slash stays encoded while the path is split, so the id remains one segment.
        QHash<QString, QString> params;
    } rows[] = {
        {"/orders", "Orders", {}},
        {"/orders/", "", {}},
        {"/orders?x=1", "", {}},
        {"/ORDERS", "", {}},
        {"/suppliers/new", "Supplier", {{"id", "new"}}},
        {"/suppliers/s1", "Supplier", {{"id", "s1"}}},
        {"/suppliers/s1/compliance", "Supplier", {{"id", "s1"}}},
        {"/suppliers/s1/compliance/more", "", {}},
        {"/suppliers/orders/new", "New Purchase Order", {}},
        {"/suppliers/s1/orders/new", "New Purchase Order", {{"id", "s1"}}},
        {"/suppliers/orders/o7", "Supplier Order", {{"orderId", "o7"}}},
        {"/suppliers/orders/stock-check", "Supplier Order", {{"orderId", "stock-check"}}},
        {"/suppliers/reorder", "Reorder", {}},
        {"/suppliers/s1/reorder", "Reorder", {{"id", "s1"}}},
        {"/suppliers/find-stock", "Find Stock", {}},
        {"/stock-take/count/s9", "Stock Count", {{"sessionId", "s9"}}},
        {"/stock-take/report/s9", "Stock Take Report", {{"sessionId", "s9"}}},
        {"/stock-take/setup", "Stock Take Setup", {}},
        {"/bar-tabs/write-offs", "Write-offs", {}},
        {"/bar-tabs/t%252F1", "Bar Tab", {{"id", "t/1"}}},
        {"/bar-tabs/t%252F1/", "Bar Tab", {{"id", "t/1"}}},
        {"/bar-tabs/t1/add-items", "Add Items", {{"id", "t1"}}},
        {"/finance/invoices", "Invoices", {}},
        {"/finance/invoices/i3", "Invoice", {{"id", "i3"}}},
        {"/pos-new", "POS", {}},
        {"/advent", "Advent & Sets", {}},
        {"/nowhere", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.route);
        const auto entry = registryFor(row.route);
        if (QString(row.title).isEmpty()) {
            EXPECT_FALSE(entry.has_value());
            continue;
        }
        // The entry is dereferenced next, so a missing match has to stop the test here; the rows
        // after it are then not tried.
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->route->title, row.title);
        EXPECT_EQ(entry->params, row.params);
    }
    // A path with no row still gets a title and an icon, the general "Page" and "web_outlined", so
    // callers need not handle a missing result.
    EXPECT_EQ(registryLookup(registryRoutes(), "/suppliers/s1/compliance/more"),
        std::make_pair(QString("Page"), QString("web_outlined")));
    EXPECT_EQ(registryLookup(registryRoutes(), "/finance/vat"), std::make_pair(QString("VAT"), QString("calculate_outlined")));
}

TEST(ScreenRegistry, BuildsThePageOfItsPatternWithTheParametersAndTabId)
{
    state::ProviderContainer container;
    const auto areas = applicationAreas();
    navigation::Router router(routeTableOf(areas));
    // The application's two routes, one of them given a builder.
    navigation::RouteTable table;
    // This is a copy, so the builder set below stays out of the areas' own table. The lookup is
    // dereferenced at once and relies on the pattern being registered exactly as written.
    navigation::RouteSpec count = *areas->routes().find("/stock-take/count/:sessionId");
    QString seen;
    // The builder notes the parameter, the tab id and the path in one string, so a single
    // comparison covers all three. The widget it returns has no parent and is owned by the
    // unique_ptr that receives it.
    count.builder = [&seen](const navigation::PageContext& c) {
        seen = c.match.params.value("sessionId") + "|" + c.tabId + "|" + c.match.path;
        return new QWidget;
    };
    table.add(count);
    table.add(*areas->routes().find("/finance/vat"));
    std::unique_ptr<QWidget> built(buildScreen(table, "/stock-take/count/s9", "tab-1", container, router));
    EXPECT_EQ(seen, "s9|tab-1|/stock-take/count/s9");

    // A route whose screen is not built yet shows a plain page with its title.
    std::unique_ptr<QWidget> plain(buildScreen(table, "/finance/vat", "tab-2", container, router));
    EXPECT_EQ(plain->objectName(), "placeholderPage");
    EXPECT_EQ(plain->findChild<QLabel*>("pageTitle")->text(), "VAT");
}
