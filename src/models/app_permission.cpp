/*
 * Holds the fixed list of permission keys that the program's screens are granted by, built once
 * and shared by reference.
 */
#include "models/app_permission.h"

namespace ravelin::AppPermission {

const QStringList& allKeys()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Roles keep permissions as plain text, so respelling a key here cuts it off from roles
    // already stored; the first entry must also match kDashboard.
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

} // namespace ravelin::AppPermission
