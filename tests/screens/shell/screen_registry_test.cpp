#include "navigation/page_builders.h"
#include "navigation/router.h"
#include "screens/shell/screen_registry.h"
#include "screens/shell/shell_fixture.h"

#include <QLabel>
#include <QSet>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::shell;

TEST(ScreenRegistry, EveryRowHasAPageRouteAndTheRouterKnowsAllButTwo)
{
    ASSERT_FALSE(screenRegistry().isEmpty());
    QStringList withoutRouterRoute;
    QSet<QString> patterns;
    for (const ScreenEntry& entry : screenRegistry()) {
        ASSERT_NE(entry.route, nullptr);
        EXPECT_FALSE(patterns.contains(entry.route->pattern)) << "one row per route: " << entry.route->pattern.toStdString();
        patterns.insert(entry.route->pattern);
        if (!navigation::matchRoute(entry.route->pattern.contains(':') ? QString(entry.route->pattern).replace(":", "x")
                                                                 : entry.route->pattern))
            withoutRouterRoute.append(entry.route->pattern);
    }
    EXPECT_EQ(withoutRouterRoute, QStringList({"/advent", "/suppliers/:id/reorder"}));
}

TEST(ScreenRegistry, MatchingInOrder)
{
    const struct {
        const char* route;
        const char* title; // empty: no row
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
        const ScreenEntry* entry = registryFor(row.route);
        if (QString(row.title).isEmpty()) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->title, row.title);
        EXPECT_EQ(entry->match(row.route)->params, row.params);
    }
    EXPECT_EQ(registryLookup("/suppliers/s1/compliance/more"), std::make_pair(QString("Page"), QString("web_outlined")));
    EXPECT_EQ(registryLookup("/finance/vat"), std::make_pair(QString("VAT"), QString("calculate_outlined")));
}

TEST(ScreenRegistry, BuildsThePageOfItsPatternWithTheParametersAndTabId)
{
    state::ProviderContainer container;
    navigation::Router router;
    navigation::PageBuilders pages;
    QString seen;
    pages.add("/stock-take/count/:sessionId", [&seen](const navigation::PageContext& c) {
        seen = c.match.params.value("sessionId") + "|" + c.tabId + "|" + c.match.path;
        return new QWidget;
    });
    const ScreenEntry* count = registryFor("/stock-take/count/s9");
    std::unique_ptr<QWidget> built(buildScreen(*count, "/stock-take/count/s9", "tab-1", pages, container, router));
    EXPECT_EQ(seen, "s9|tab-1|/stock-take/count/s9");

    // A route whose screen is not built yet shows a plain page with its title.
    std::unique_ptr<QWidget> plain(
        buildScreen(*registryFor("/finance/vat"), "/finance/vat", "tab-2", pages, container, router));
    EXPECT_EQ(plain->objectName(), "placeholderPage");
    EXPECT_EQ(plain->findChild<QLabel*>("pageTitle")->text(), "VAT");
}
