#include "navigation/routes.h"

#include <QUrl>

namespace ravelin::navigation {

namespace {

RouteDef full(const char* pattern, const char* name = "") { return {pattern, name, RouteKind::FullWindow}; }
RouteDef shell(const char* pattern, const char* name = "") { return {pattern, name, RouteKind::Shell}; }

} // namespace

const QList<RouteDef>& allRoutes()
{
    static const QList<RouteDef> routes{
        full("/loading"), full("/login"), full("/register"), full("/setup"), full("/user-select"),
        full("/oauth-callback"),
        shell("/"), shell("/products"), shell("/restock"), shell("/set-max-restock"), shell("/orders"),
        shell("/customers"), shell("/suppliers"), shell("/suppliers/find-stock"), shell("/suppliers/reorder"),
        shell("/suppliers/restock"), shell("/suppliers/requests"), shell("/suppliers/orders"),
        shell("/suppliers/orders/new"), shell("/suppliers/orders/:orderId"), shell("/suppliers/mapping-config"),
        shell("/suppliers/invoice-import"), shell("/suppliers/due-diligence"), shell("/suppliers/:id/compliance"),
        shell("/suppliers/:id/stock-check"), shell("/suppliers/:id/invoice-import"), shell("/suppliers/:id/orders/new"),
        shell("/suppliers/:id"), shell("/pricing"), shell("/price-labels"), shell("/barcode"), shell("/markup"),
        shell("/find-product"), shell("/bar-menus"), shell("/bar-tabs", "bar-tabs"), shell("/bar-tabs/write-offs"),
        shell("/bar-tabs/:id"), shell("/bar-tabs/:id/add-items"), shell("/sales-monitor"), shell("/voucher"),
        shell("/settings"), shell("/stock-take"), shell("/stock-take/setup"), shell("/stock-take/count/:sessionId"),
        shell("/stock-take/report/:sessionId"), shell("/stock-take/spot-check"), shell("/finance/invoices"),
        shell("/finance/invoices/:id"), shell("/finance/cashflow"), shell("/finance/sales-history"),
        shell("/finance/capital"), shell("/finance/recurring"), shell("/finance/bank"),
        shell("/finance/payment-analytics"), shell("/finance/accounting"), shell("/finance/settings"),
        shell("/finance/vat"), shell("/finance/inventory"), shell("/finance/overstock"), shell("/finance/missing-cost"),
        shell("/finance/loans"), shell("/finance/reconciliation"), shell("/finance/credit-cards"),
        shell("/finance/fixed-assets"), shell("/finance/payroll"), shell("/staff/hours"), shell("/staff/roster"),
        shell("/staff/holiday"), shell("/pos", "pos"), shell("/pos-new", "pos-new"),
        shell("/pos/settlement", "pos-settlement"), shell("/admin/users"),
        full("/pos/tip", "pos-tip"), full("/pos/payment", "pos-payment"), full("/pos/receipt", "pos-receipt"),
        full("/customer-display", "customer-display"),
    };
    return routes;
}

QString pathOf(const QString& location)
{
    const QUrl url(location);
    const QString path = url.path();
    return path.isEmpty() ? QStringLiteral("/") : path;
}

std::optional<RouteMatch> matchRoute(const QString& location)
{
    const QUrl url(location);
    const QString path = pathOf(location);
    // Split the encoded path, so that an encoded "/" inside a parameter stays in it.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    for (const RouteDef& route : allRoutes()) {
        const QStringList pattern = route.pattern.split(u'/', Qt::SkipEmptyParts);
        if (pattern.size() != segments.size())
            continue;
        RouteMatch match{&route, path, {}, QUrlQuery(url)};
        bool ok = true;
        for (qsizetype i = 0; i < pattern.size() && ok; ++i) {
            if (pattern[i].startsWith(u':'))
                match.params.insert(pattern[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
            else
                ok = pattern[i] == segments[i];
        }
        if (ok)
            return match;
    }
    return std::nullopt;
}

} // namespace ravelin::navigation
