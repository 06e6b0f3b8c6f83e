/*
 * Holds the fixed tables of permission keys: the full list, the same keys grouped and labelled,
 * and the keys each system role starts with. The tables are tied together only by the spelling of
 * their strings, so a new key has to be added to allKeys, to a group and to the roles that should
 * have it. defaultsForRole picks a list by role name, and defaultsAddedSince builds on it to tell
 * which defaults a role has gained since a recorded version.
 */
#include "models/accounts/app_permission.h"

namespace ravelin::AppPermission {

const QStringList& allKeys()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Admin's defaults are this very list, so a key added here reaches Admin without a
    // further change.
    static const QStringList keys{
        "dashboard", "orders", "salesMonitor", "pos", "findProduct", "barTabs", "barMenus", "customerDisplay",
        "priceLabels", "voucher", "spotCheck", "customers", "markup", "customerRequests", "suppliers", "findStock",
        "invoiceImport", "supplierDueDiligence", "inventory", "restock", "stockTake", "pricing", "maxRestock",
        "barcode", "financeInvoices", "financeCashflow", "financeSalesHistory", "financeBank",
        "financeReconciliation", "financeCreditCards", "financeRecurring", "financeAccounting", "financeVat",
        "financeCapital", "financeLoans", "financeFixedAssets", "financePayroll", "financeInventory",
        "financeOverstock", "financeSettings", "financeMissingCost", "staffHours", "staffRoster", "staffHoliday",
        "staffHoursAll", "settings", "transactionFees", "userManagement"};
    return keys;
}

const QList<PermissionGroup>& groups()
{
    // Every key of allKeys appears in exactly one group, except dashboard, which is in none. A key
    // left out here would have no label and no group, though Admin would still receive it.
    static const QList<PermissionGroup> all{
        {"Operations",
            {{"orders", "Orders"}, {"salesMonitor", "Sales Monitor"}, {"pos", "POS"}, {"findProduct", "Find Product"},
                {"barTabs", "Bar Tabs"}, {"barMenus", "Bar Menus"}, {"customerDisplay", "Customer Display"},
                {"priceLabels", "Price Labels"}, {"voucher", "Voucher"}, {"spotCheck", "Spot Check"},
                {"customers", "Customers"}, {"customerRequests", "Customer Requests"},
                {"markup", "Markup Calculator"}}},
        {"Suppliers",
            {{"suppliers", "Suppliers"}, {"findStock", "Find Stock"}, {"supplierDueDiligence", "Due Diligence"},
                {"invoiceImport", "Invoice Import"}}},
        {"Stock",
            {{"inventory", "Inventory"}, {"restock", "Restock"}, {"stockTake", "Stock Take"}, {"pricing", "Pricing"},
                {"maxRestock", "Max Restock"}, {"barcode", "Barcode"}}},
        {"Finance",
            {{"financeInvoices", "Invoices"}, {"financeCashflow", "Cash Flow"},
                {"financeSalesHistory", "Sales History"}, {"financeBank", "Bank"},
                {"financeReconciliation", "Reconciliation"}, {"financeCreditCards", "Credit Cards"},
                {"financeRecurring", "Recurring Costs"}, {"financeAccounting", "Accounting"}, {"financeVat", "VAT"},
                {"financeCapital", "Capital"}, {"financeLoans", "Loans"}, {"financeFixedAssets", "Fixed Assets"},
                {"financePayroll", "Payroll"}, {"financeInventory", "Inventory Analytics"},
                {"financeOverstock", "Overstock"}, {"financeMissingCost", "Missing Cost Prices"},
                {"financeSettings", "Accounting Settings"}}},
        {"Staff",
            {{"staffHours", "Hours"}, {"staffRoster", "Roster"}, {"staffHoliday", "Holiday"},
                {"staffHoursAll", "See everyone's hours"}}},
        {"Admin",
            {{"settings", "Settings"}, {"transactionFees", "Transaction Fees"},
                {"userManagement", "User Management"}}},
    };
    return all;
}

const QStringList& systemRoleNames()
{
    // Each of these names has a branch of its own in defaultsForRole; a name added or respelled
    // here alone would fall through to the dashboard-only default there.
    static const QStringList names{"Admin", "Shop Assistant", "Accounts", "Stock Manager", "Bar", "Payroll"};
    return names;
}

QStringList defaultsForRole(const QString& roleName)
{
    // Role names are compared exactly, case included, so "admin" does not match and gets the
    // dashboard alone.
    if (roleName == QLatin1String("Admin"))
        return allKeys();
    // Has staffHours but not staffHoursAll, the key labelled as seeing everyone's hours, and no
    // finance key.
    if (roleName == QLatin1String("Shop Assistant"))
        return {"dashboard", "orders", "salesMonitor", "pos", "findProduct", "barTabs", "customerDisplay",
            "priceLabels", "voucher", "spotCheck", "barcode", "customers", "customerRequests", "staffHours",
            "staffRoster", "staffHoliday"};
    // Holds every finance key except financePayroll, which among the system roles goes to Payroll
    // and Admin only. settings and userManagement are missing as well; no role but Admin has them
    // by default.
    if (roleName == QLatin1String("Accounts"))
        return {"dashboard", "orders", "salesMonitor", "customers", "markup", "customerRequests", "suppliers",
            "findStock", "invoiceImport", "supplierDueDiligence", "pricing", "financeSettings", "financeInvoices",
            "financeCashflow", "financeSalesHistory", "financeBank", "financeReconciliation", "financeCreditCards",
            "financeRecurring", "financeAccounting", "financeVat", "financeCapital", "financeLoans",
            "financeFixedAssets", "financeInventory", "financeOverstock", "financeMissingCost", "staffHours",
            "staffRoster", "staffHoliday", "staffHoursAll", "transactionFees"};
    // Covers the whole Stock and Suppliers groups, and from Finance just the three keys about
    // inventory, overstock and missing cost prices. It has no staff key.
    if (roleName == QLatin1String("Stock Manager"))
        return {"dashboard", "inventory", "restock", "stockTake", "pricing", "maxRestock", "barcode", "spotCheck",
            "findProduct", "priceLabels", "suppliers", "findStock", "invoiceImport", "supplierDueDiligence",
            "markup", "customerRequests", "financeInventory", "financeOverstock", "financeMissingCost"};
    if (roleName == QLatin1String("Bar"))
        return {"dashboard", "barTabs", "salesMonitor", "voucher", "findProduct", "barMenus", "customers",
            "customerRequests"};
    if (roleName == QLatin1String("Payroll"))
        return {"dashboard", "financePayroll", "staffHours", "staffRoster", "staffHoliday", "staffHoursAll"};
    // A role that is not a system role starts with the dashboard key alone, so whatever else it
    // may do has to be granted explicitly.
    return {kDashboard};
}

// Version 0 stands for a role without a recorded set, so everything in its defaults counts as
// added: Bar at version 0 gets its eight keys, at version 1 an empty list.
QStringList defaultsAddedSince(const QString& roleName, int version)
{
    // Version 1 is the first recorded set. A later version lists here, per role, the
    // keys it adds to the defaults.
    if (version < 1)
        return defaultsForRole(roleName);
    // From version 1 on there is nothing to add. Keys put into a role's defaults without a
    // matching entry here are not reported for roles already recorded at version 1.
    return {};
}

} // namespace ravelin::AppPermission
