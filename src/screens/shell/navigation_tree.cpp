#include "screens/shell/navigation_tree.h"

#include <QHash>

namespace ravelin::shell {

namespace {

NavLink link(const char* path, const char* label, const char* icon, const char* activeIcon, const char* permission)
{
    return NavLink{QString::fromUtf8(path), QString::fromUtf8(label), QString::fromUtf8(icon),
        QString::fromUtf8(activeIcon), QString::fromUtf8(permission)};
}

// Moves the item at from to the drop position to, counted before the move.
template <typename T>
void moveToDrop(QList<T>& list, qsizetype from, qsizetype to)
{
    if (from < 0 || from >= list.size())
        return;
    to = std::clamp<qsizetype>(to, 0, list.size());
    T item = list.takeAt(from);
    list.insert(from < to ? to - 1 : to, std::move(item));
}

const QString kSettingsPath = QStringLiteral("/settings");

bool isSettingsLink(const NavEntry& entry)
{
    const auto* l = std::get_if<NavLink>(&entry);
    return l && l->path == kSettingsPath;
}

QList<NavLink> ordered(const QList<NavLink>& children, const QStringList& order)
{
    QList<NavLink> result;
    for (const QString& path : order) {
        for (const NavLink& child : children) {
            if (child.path == path && !result.contains(child))
                result.append(child);
        }
    }
    for (const NavLink& child : children) {
        if (!result.contains(child))
            result.append(child);
    }
    return result;
}

} // namespace

const Navigation& navTree()
{
    static const Navigation tree{
        link("/", "Dashboard", "dashboard_outlined", "dashboard", "dashboard"),
        NavGroup{QStringLiteral("Operations"), QStringLiteral("work_outline"),
            {
                link("/orders", "Orders", "receipt_long_outlined", "receipt_long", "orders"),
                link("/sales-monitor", "Sales", "notifications_outlined", "notifications", "salesMonitor"),
                link("/pos", "POS", "point_of_sale_outlined", "point_of_sale", "pos"),
                link("/find-product", "Find Product", "qr_code_scanner_outlined", "qr_code_scanner", "findProduct"),
                link("/bar-tabs", "Bar Tab", "local_bar_outlined", "local_bar", "barTabs"),
                link("/bar-menus", "Bar Menus", "menu_book_outlined", "menu_book", "barMenus"),
                link("/price-labels", "Price Labels", "label_outlined", "label", "priceLabels"),
                link("/stock-take/spot-check", "Spot Check", "manage_search_outlined", "manage_search", "spotCheck"),
                link("/voucher", "Voucher", "confirmation_num_outlined", "confirmation_num", "voucher"),
                link("/customers", "Customers", "people_outline", "people", "customers"),
                link("/suppliers/requests", "Customer Requests", "record_voice_over_outlined", "record_voice_over",
                    "customerRequests"),
                link("/markup", "Markup", "calculate_outlined", "calculate", "markup"),
            }},
        NavGroup{QStringLiteral("Suppliers"), QStringLiteral("store_outlined"),
            {
                link("/suppliers", "Suppliers", "store_outlined", "store", "suppliers"),
                link("/suppliers/find-stock", "Find Stock", "travel_explore_outlined", "travel_explore", "findStock"),
                link("/suppliers/restock", "Restock List", "playlist_add_check_outlined", "playlist_add_check",
                    "suppliers"),
                link("/suppliers/orders", "Purchase Orders", "list_alt_outlined", "list_alt", "suppliers"),
                link("/suppliers/invoice-import", "Invoice Import", "receipt_long_outlined", "receipt_long",
                    "invoiceImport"),
                link("/suppliers/due-diligence", "Due Diligence", "verified_user_outlined", "verified_user",
                    "supplierDueDiligence"),
            }},
        NavGroup{QStringLiteral("Stock"), QStringLiteral("inventory_2_outlined"),
            {
                link("/products", "Inventory", "inventory_2_outlined", "inventory_2", "inventory"),
                link("/restock", "Restock", "swap_horiz_outlined", "swap_horiz", "restock"),
                link("/stock-take", "Stocktake", "fact_check_outlined", "fact_check", "stockTake"),
                link("/pricing", "Pricing", "price_change_outlined", "price_change", "pricing"),
                link("/set-max-restock", "Max Restock", "tune_outlined", "tune", "maxRestock"),
                link("/barcode", "Bar Code", "qr_code_scanner_outlined", "qr_code_scanner", "barcode"),
            }},
        NavGroup{QStringLiteral("Finance"), QStringLiteral("account_balance_wallet_outlined"),
            {
                link("/finance/cashflow", "Cash Flow", "show_chart_outlined", "show_chart", "financeCashflow"),
                link("/finance/sales-history", "Sales History", "history_outlined", "history", "financeSalesHistory"),
                link("/finance/invoices", "Invoices", "receipt_outlined", "receipt", "financeInvoices"),
                link("/finance/bank", "Bank", "upload_file_outlined", "upload_file", "financeBank"),
                link("/finance/reconciliation", "Reconciliation", "receipt_long_outlined", "receipt_long",
                    "financeReconciliation"),
                link("/finance/credit-cards", "Credit Cards", "credit_score_outlined", "credit_score",
                    "financeCreditCards"),
                link("/finance/recurring", "Recurring Costs", "repeat_outlined", "repeat", "financeRecurring"),
                link("/finance/accounting", "Accounting", "menu_book_outlined", "menu_book", "financeAccounting"),
                link("/finance/vat", "VAT", "calculate_outlined", "calculate", "financeVat"),
                link("/finance/inventory", "Inventory", "inventory_2_outlined", "inventory_2", "financeInventory"),
                link("/finance/overstock", "Overstock", "trending_down_outlined", "trending_down", "financeOverstock"),
                link("/finance/missing-cost", "Missing Costs", "money_off_outlined", "money_off", "financeMissingCost"),
                link("/finance/capital", "Capital", "account_balance_outlined", "account_balance", "financeCapital"),
                link("/finance/loans", "Loans", "credit_card_outlined", "credit_card", "financeLoans"),
                link("/finance/fixed-assets", "Fixed Assets", "domain_outlined", "domain", "financeFixedAssets"),
                link("/finance/payroll", "Payroll", "people_outline", "people", "financePayroll"),
            }},
        NavGroup{QStringLiteral("Staff"), QStringLiteral("badge_outlined"),
            {
                link("/staff/hours", "Hours", "schedule_outlined", "schedule", "staffHours"),
                link("/staff/roster", "Roster", "calendar_month_outlined", "calendar_month", "staffRoster"),
                link("/staff/holiday", "Holiday", "beach_access_outlined", "beach_access", "staffHoliday"),
            }},
        NavGroup{QStringLiteral("Admin"), QStringLiteral("admin_panel_settings_outlined"),
            {
                link("/settings", "Settings", "settings_outlined", "settings", "settings"),
                link("/finance/payment-analytics", "Transaction Fees", "percent_outlined", "percent",
                    "transactionFees"),
                link("/admin/users", "Users & Roles", "manage_accounts_outlined", "manage_accounts",
                    "userManagement"),
            }},
    };
    return tree;
}

const Navigation& barTabNav()
{
    static const Navigation navigation{
        NavLink{QStringLiteral("/bar-tabs"), QStringLiteral("Bar Tabs"), QStringLiteral("local_bar_outlined"),
            QStringLiteral("local_bar"), std::nullopt},
        NavLink{kSettingsPath, QStringLiteral("Settings"), QStringLiteral("settings_outlined"),
            QStringLiteral("settings"), std::nullopt},
    };
    return navigation;
}

QString navKey(const NavEntry& entry)
{
    if (const auto* l = std::get_if<NavLink>(&entry))
        return l->path;
    return std::get<NavGroup>(entry).label;
}

Navigation filterNavByPermissions(const Navigation& navigation, const QSet<QString>& keys)
{
    const auto allowed = [&keys](const NavLink& l) { return !l.permission || keys.contains(*l.permission); };
    Navigation result;
    for (const NavEntry& entry : navigation) {
        if (const auto* l = std::get_if<NavLink>(&entry)) {
            if (allowed(*l))
                result.append(*l);
            continue;
        }
        NavGroup group = std::get<NavGroup>(entry);
        group.children.removeIf([&](const NavLink& l) { return !allowed(l); });
        if (!group.children.isEmpty())
            result.append(std::move(group));
    }
    return result;
}

Navigation applyNavOrder(const NavOrderPrefs& prefs)
{
    const Navigation& tree = navTree();
    QList<qsizetype> order;
    for (const QString& key : prefs.topOrder) {
        for (qsizetype i = 0; i < tree.size(); ++i) {
            if (navKey(tree[i]) == key && !order.contains(i))
                order.append(i);
        }
    }
    for (qsizetype i = 0; i < tree.size(); ++i) {
        if (!order.contains(i))
            order.append(i);
    }
    Navigation result;
    for (const qsizetype i : order) {
        NavEntry entry = tree[i];
        if (auto* group = std::get_if<NavGroup>(&entry)) {
            const QStringList saved = prefs.groupOrders.value(group->label);
            if (!saved.isEmpty())
                group->children = ordered(group->children, saved);
        }
        result.append(std::move(entry));
    }
    return result;
}

Navigation navigationInEffect(bool barTabMode, const NavOrderPrefs& prefs, const QSet<QString>& keys)
{
    if (barTabMode)
        return barTabNav();
    return filterNavByPermissions(applyNavOrder(prefs), keys);
}

QStringList topOrderAfterMove(const Navigation& shown, qsizetype oldIndex, qsizetype newIndex)
{
    Navigation entries;
    std::optional<NavEntry> settings;
    for (const NavEntry& entry : shown) {
        if (isSettingsLink(entry))
            settings = entry;
        else
            entries.append(entry);
    }
    moveToDrop(entries, oldIndex, newIndex);
    if (settings)
        entries.append(*settings);
    QStringList keys;
    for (const NavEntry& entry : entries)
        keys.append(navKey(entry));
    return keys;
}

std::optional<QStringList> groupOrderAfterMove(
    const Navigation& shown, const QString& groupLabel, qsizetype oldIndex, qsizetype newIndex)
{
    for (const NavEntry& entry : shown) {
        const auto* group = std::get_if<NavGroup>(&entry);
        if (!group || group->label != groupLabel)
            continue;
        QList<NavLink> children = group->children;
        moveToDrop(children, oldIndex, newIndex);
        QStringList paths;
        for (const NavLink& child : children)
            paths.append(child.path);
        return paths;
    }
    return std::nullopt;
}

bool isActiveLink(const NavLink& link, const QString& activePath)
{
    if (link.path == QLatin1String("/"))
        return activePath == QLatin1String("/");
    return activePath.startsWith(link.path);
}

bool isActiveGroup(const NavGroup& group, const QString& activePath)
{
    return std::any_of(group.children.begin(), group.children.end(),
        [&](const NavLink& l) { return isActiveLink(l, activePath); });
}

} // namespace ravelin::shell
