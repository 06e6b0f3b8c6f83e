#pragma once

#include "models/online_store/catalogue.h"
#include "models/payables/invoice.h"
#include "models/purchasing/supplier_order.h"
#include "models/stock/stock_take_session.h"
#include "models/suppliers/supplier.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

// What the home dashboard's tiles show, worked out from the lists they are given: the
// tiles' order, the catalogue's age and stock, the supplier orders, today's spot checks
// and the admin summary. Money is in whole pence.
namespace ravelin {

// The tiles that can be put in order, in their default order.
enum class DashboardTile {
    products,
    orders,
    supplierOrders,
    todaySales,
    customers,
    reorderRules,
    restockTransfer,
    viewReorderList,
    spotCheck,
    salesVsLastYear,
};
// The names the order is stored under, in the default order.
inline constexpr std::array<const char*, 10> kDashboardTileNames = {"products", "orders", "supplierOrders",
    "todaySales", "customers", "reorderRules", "restockTransfer", "viewReorderList", "spotCheck", "salesVsLastYear"};

QList<DashboardTile> defaultTileOrder();
// The stored order: its names that name a tile (exactly, case and all), each the first
// time only, then every tile it leaves out in default order. Anything but a list of texts
// (nothing stored, a single text, a list holding a number) gives the default order.
QList<DashboardTile> tileOrderFrom(const QVariant& stored);
QStringList tileOrderNames(const QList<DashboardTile>& order);
// The order after a drop: `dropPosition` counts the dragged tile still in its place (0
// before the first tile up to the count after the last).
QList<DashboardTile> tileOrderAfterDrop(QList<DashboardTile> order, qsizetype from, qsizetype dropPosition);

// Whether opening the dashboard downloads the catalogue: always without a download or
// after one on an earlier day; on the same day once its whole hours reach the
// auto-refresh hours, never with auto-refresh off (0).
bool catalogueDownloadDue(const std::optional<QDateTime>& lastDownload, const QDateTime& now, int autoRefreshHours);

// The catalogue tile's line on the age of the cache, and whether it is stale (orange)
// rather than grey.
struct CacheAgeInfo {
    QString text;
    bool stale = false;
    bool operator==(const CacheAgeInfo&) const = default;
};
CacheAgeInfo cacheAgeInfo(const std::optional<QDateTime>& lastDownload, const QDateTime& now, int autoRefreshHours);

// Products in stock: some variant has a level above 0 at any location.
struct CatalogueStock {
    int total = 0;
    int inStock = 0;
    int outOfStock() const { return total - inStock; }
    bool operator==(const CatalogueStock&) const = default;
};
CatalogueStock catalogueStock(const Catalogue& catalogue);

struct SupplierOrdersSummary {
    static constexpr int kActiveShown = 5;
    int all = 0;
    int draft = 0;
    int sent = 0;
    // Received or partly received.
    int received = 0;
    // The newest orders still draft or sent, at most kActiveShown, newest first.
    QList<SupplierOrder> active;
};
SupplierOrdersSummary supplierOrdersSummary(const QList<SupplierOrder>& orders);
// Supplier names by id; an order of a supplier no longer listed shows the id.
QHash<QString, QString> supplierNamesById(const QList<Supplier>& suppliers);
QString supplierShownName(const QHash<QString, QString>& names, const QString& supplierId);

// Today's spot checks: those still open of any day with those started today, once each.
struct SpotCheckSummary {
    int sessions = 0;
    int done = 0;
    bool operator==(const SpotCheckSummary&) const = default;
};
SpotCheckSummary spotCheckSummary(const QList<StockTakeSession>& active, const QList<StockTakeSession>& today);
// "No checks configured for today", or "1 / 3 locations complete".
QString spotCheckSubtitle(const SpotCheckSummary& summary);

// The admin summary's figures over the open invoices (outstanding, overdue or part paid;
// a record stored without a status reads as outstanding) and the supplier orders.
struct AdminSummary {
    int overdue = 0;
    // The whole amounts of the overdue invoices, part-paid ones too.
    qint64 overduePence = 0;
    // Due from today to seven days on, both days included.
    int dueWithinWeek = 0;
    int withoutDueDate = 0;
    // Draft or sent.
    int pendingSupplierOrders = 0;
    bool operator==(const AdminSummary&) const = default;
};
AdminSummary adminSummary(const QList<Invoice>& invoices, const QList<SupplierOrder>& supplierOrders, const QDateTime& now);
// "1  ·  £120.00", or "0".
QString overdueInvoicesText(const AdminSummary& summary);

} // namespace ravelin
