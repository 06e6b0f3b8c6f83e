#include "navigation/route_table.h"
#include "navigation/router_redirect.h"
#include "providers/area_registry.h"
#include "registry/application_areas.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::navigation;

namespace {

QSet<QString> keys(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

// The application's routes.
const RouteTable& routes()
{
    static const std::shared_ptr<const AreaRegistry> areas = applicationAreas();
    return areas->routes();
}

std::optional<QString> permissionForPath(const QString& route) { return navigation::permissionForPath(routes(), route); }
bool canSeeTab(const QString& route, const QSet<QString>& held) { return maySee(routes(), route, held); }

} // namespace

TEST(RoutePermissions, LongestPlainTextPrefix)
{
    const struct {
        const char* route;
        std::optional<QString> key;
    } rows[] = {
        {"/", "dashboard"},
        {"/stock-take/spot-check", "spotCheck"},
        {"/stock-take/setup", "stockTake"},
        {"/stock-take/count/s1", "stockTake"},
        {"/suppliers/orders/new", "suppliers"},
        {"/suppliers/reorder", "suppliers"},
        {"/suppliers/s1/compliance", "suppliers"},
        {"/suppliers/due-diligence", "supplierDueDiligence"},
        {"/bar-tabs/write-offs", "barTabs"},
        {"/pos/settlement", "pos"},
        {"/pos-new", "pos"},
        {"/finance/settings", "financeSettings"},
        {"/finance/invoices/inv-1", "financeInvoices"},
        {"/admin/users", "userManagement"},
        {"/advent", std::nullopt},
        {"/customers-archive", "customers"},
        {"/customer-display", std::nullopt},
        {"/x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.route);
        EXPECT_EQ(permissionForPath(row.route), row.key);
    }
}

TEST(RoutePermissions, RolesAgainstRoutes)
{
    const QSet<QString> stockTaker = keys({"dashboard", "stockTake"});
    const QSet<QString> buyer = keys({"dashboard", "suppliers"});
    const QSet<QString> till = keys({"dashboard", "pos"});
    const struct {
        const char* route;
        bool stockTaker;
        bool buyer;
        bool till;
    } rows[] = {
        {"/", true, true, true},
        {"/stock-take/setup", true, false, false},
        {"/stock-take/spot-check", false, false, false},
        {"/suppliers/reorder", false, true, false},
        {"/suppliers/orders/new", false, true, false},
        {"/suppliers/find-stock", false, false, false},
        {"/pos-new", false, false, true},
        {"/pos/settlement", false, false, true},
        {"/advent", true, true, true},
        {"/nowhere", true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.route);
        EXPECT_EQ(canSeeTab(row.route, stockTaker), row.stockTaker);
        EXPECT_EQ(canSeeTab(row.route, buyer), row.buyer);
        EXPECT_EQ(canSeeTab(row.route, till), row.till);
    }
}
