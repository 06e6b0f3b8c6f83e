/*
 * Builds the sales report as the accounting screen's tab, a new widget under the given parent.
 */
#include "screens/finance/sales/sales_report_tab_service.h"

#include "screens/finance/sales/sales_report_tab.h"

namespace ravelin::sales {

QWidget* SalesReportForAccounting::salesTab(state::ProviderContainer& container, QWidget* parent) const
{
    return new SalesReportTab(container, parent);
}

} // namespace ravelin::sales
