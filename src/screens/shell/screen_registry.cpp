#include "screens/shell/screen_registry.h"

#include "models/app_tab.h"
#include "navigation/page_builders.h"
#include "providers/shell/tab_manager_provider.h"
#include "state/provider_container.h"
#include "widgets/plain_pages.h"

#include <QUrl>
#include <QWidget>

#include <deque>

namespace ravelin::shell {

namespace {

// Patterns the registry knows that the router has no route for.
const navigation::RouteDef* registryOnlyRoute(const QString& pattern)
{
    static const std::deque<navigation::RouteDef> routes{
        {QStringLiteral("/advent"), QString(), navigation::RouteKind::Shell},
        {QStringLiteral("/suppliers/:id/reorder"), QString(), navigation::RouteKind::Shell},
    };
    for (const navigation::RouteDef& route : routes) {
        if (route.pattern == pattern)
            return &route;
    }
    return nullptr;
}

const navigation::RouteDef* routeFor(const QString& pattern)
{
    for (const navigation::RouteDef& route : navigation::allRoutes()) {
        if (route.pattern == pattern)
            return &route;
    }
    return registryOnlyRoute(pattern);
}

ScreenEntry row(const char* pattern, const char* title, const char* icon, bool decodeTwice = false)
{
    const QString text = QString::fromUtf8(pattern);
    const navigation::RouteDef* route = routeFor(text);
    Q_ASSERT(route);
    return ScreenEntry{route, QString::fromUtf8(title), QString::fromUtf8(icon), !text.contains(u':'), decodeTwice};
}

QStringList segments(const QString& route)
{
    QStringList result;
    const QString path = QUrl(route).path(QUrl::FullyEncoded);
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts))
        result.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    return result;
}

} // namespace

std::optional<navigation::RouteMatch> ScreenEntry::match(const QString& text) const
{
    if (exact) {
        if (text != route->pattern)
            return std::nullopt;
        return navigation::RouteMatch{route, text, {}, {}};
    }
    const QStringList pattern = route->pattern.split(u'/', Qt::SkipEmptyParts);
    const QStringList given = segments(text);
    if (pattern.size() != given.size())
        return std::nullopt;
    const QUrl url(text);
    navigation::RouteMatch result{route, navigation::pathOf(text), {}, QUrlQuery(url)};
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (!pattern[i].startsWith(u':')) {
            if (pattern[i] != given[i])
                return std::nullopt;
            continue;
        }
        result.params.insert(pattern[i].mid(1),
            decodeParamsTwice ? QUrl::fromPercentEncoding(given[i].toUtf8()) : given[i]);
    }
    return result;
}

const QList<ScreenEntry>& screenRegistry()
{
    static const QList<ScreenEntry> entries{
        row("/", "Dashboard", "dashboard_outlined"),
        row("/orders", "Orders", "receipt_long_outlined"),
        row("/customers", "Customers", "people_outline"),
        row("/markup", "Markup Calculator", "calculate_outlined"),
        row("/sales-monitor", "Sales Monitor", "notifications_outlined"),
        row("/voucher", "Voucher", "confirmation_num_outlined"),
        row("/find-product", "Find Product", "qr_code_scanner_outlined"),
        row("/bar-menus", "Bar Menus", "menu_book_outlined"),
        row("/price-labels", "Price Labels", "label_outlined"),
        row("/settings", "Settings", "settings_outlined"),
        row("/products", "Inventory", "inventory_2_outlined"),
        row("/advent", "Advent & Sets", "card_giftcard_outlined"),
        row("/set-max-restock", "Max Restock", "tune_outlined"),
        row("/restock", "Restock", "swap_horiz_outlined"),
        row("/pricing", "Pricing", "price_change_outlined"),
        row("/barcode", "Barcode", "qr_code_scanner_outlined"),
        row("/stock-take", "Stock Take", "fact_check_outlined"),
        row("/stock-take/setup", "Stock Take Setup", "fact_check_outlined"),
        row("/stock-take/count/:sessionId", "Stock Count", "fact_check_outlined"),
        row("/stock-take/report/:sessionId", "Stock Take Report", "fact_check_outlined"),
        row("/stock-take/spot-check", "Spot Check", "manage_search_outlined"),
        row("/suppliers", "Suppliers", "store_outlined"),
        row("/suppliers/find-stock", "Find Stock", "travel_explore_outlined"),
        row("/suppliers/reorder", "Reorder", "shopping_cart_outlined"),
        row("/suppliers/restock", "Restock List", "playlist_add_check"),
        row("/suppliers/requests", "Customer Requests", "record_voice_over_outlined"),
        row("/suppliers/invoice-import", "Invoice Import", "receipt_long_outlined"),
        row("/suppliers/due-diligence", "Due Diligence", "verified_user_outlined"),
        row("/suppliers/mapping-config", "Mapping Config", "link_outlined"),
        row("/suppliers/orders", "Purchase Orders", "list_alt_outlined"),
        row("/suppliers/orders/new", "New Purchase Order", "add_shopping_cart_outlined"),
        row("/suppliers/orders/:orderId", "Supplier Order", "store_outlined"),
        row("/suppliers/:id/stock-check", "Stock Check", "store_outlined"),
        row("/suppliers/:id/reorder", "Reorder", "shopping_cart_outlined"),
        row("/suppliers/:id/invoice-import", "Invoice Import", "receipt_long_outlined"),
        row("/suppliers/:id/orders/new", "New Purchase Order", "add_shopping_cart_outlined"),
        row("/suppliers/:id/compliance", "Supplier", "verified_user_outlined"),
        row("/suppliers/:id", "Supplier", "store_outlined"),
        row("/bar-tabs", "Bar Tabs", "local_bar_outlined"),
        row("/bar-tabs/write-offs", "Write-offs", "local_bar_outlined"),
        row("/bar-tabs/:id/add-items", "Add Items", "add_shopping_cart_outlined", true),
        row("/bar-tabs/:id", "Bar Tab", "local_bar_outlined", true),
        row("/finance/invoices", "Invoices", "receipt_outlined"),
        row("/finance/invoices/:id", "Invoice", "receipt_outlined"),
        row("/finance/cashflow", "Cash Flow", "show_chart_outlined"),
        row("/finance/sales-history", "Sales History", "history"),
        row("/finance/capital", "Capital", "account_balance_outlined"),
        row("/finance/loans", "Loans", "credit_card_outlined"),
        row("/finance/fixed-assets", "Fixed Assets", "domain_outlined"),
        row("/finance/payroll", "Payroll", "people_outline"),
        row("/staff/hours", "Hours", "schedule_outlined"),
        row("/staff/roster", "Roster", "calendar_month_outlined"),
        row("/staff/holiday", "Holiday", "beach_access_outlined"),
        row("/admin/users", "Users & Roles", "manage_accounts_outlined"),
        row("/finance/recurring", "Recurring Costs", "repeat_outlined"),
        row("/finance/bank", "Bank", "upload_file_outlined"),
        row("/finance/payment-analytics", "Transaction Fees", "percent_outlined"),
        row("/finance/accounting", "Accounting", "menu_book_outlined"),
        row("/finance/settings", "Accounting Settings", "tune_outlined"),
        row("/finance/vat", "VAT", "calculate_outlined"),
        row("/finance/inventory", "Finance Inventory", "inventory_2_outlined"),
        row("/finance/overstock", "Overstock", "trending_down_outlined"),
        row("/finance/missing-cost", "Missing Cost Prices", "money_off_outlined"),
        row("/finance/reconciliation", "Reconciliation", "receipt_long_outlined"),
        row("/finance/credit-cards", "Credit Cards", "credit_score_outlined"),
        row("/pos", "POS", "point_of_sale_outlined"),
        row("/pos-new", "POS", "point_of_sale_outlined"),
        row("/pos/settlement", "POS Settlement", "point_of_sale_outlined"),
    };
    return entries;
}

const ScreenEntry* registryFor(const QString& route)
{
    for (const ScreenEntry& entry : screenRegistry()) {
        if (entry.match(route))
            return &entry;
    }
    return nullptr;
}

std::pair<QString, QString> registryLookup(const QString& route)
{
    if (const ScreenEntry* entry = registryFor(route))
        return {entry->title, entry->icon};
    return {QStringLiteral("Page"), AppTab::kPageIcon};
}

void initTabManagerLookup(state::ProviderContainer& container)
{
    container.read(tabLookupHookProvider)->lookup = registryLookup;
}

QWidget* buildScreen(const ScreenEntry& entry, const QString& route, const QString& tabId,
    const navigation::PageBuilders& pages, state::ProviderContainer& container, navigation::Router& router)
{
    const auto match = entry.match(route);
    if (!match || !pages.has(entry.route->pattern))
        return ui::placeholderPage(entry.title);
    const QVariant noArguments;
    return pages.build({*match, noArguments, container, router, tabId});
}

} // namespace ravelin::shell
