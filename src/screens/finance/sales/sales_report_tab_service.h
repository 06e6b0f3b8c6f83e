#pragma once

#include "providers/accounting/accounting_sales_tab.h"

namespace ravelin::sales {

// The accounting screen's Sales tab: the sales report.
class SalesReportForAccounting : public AccountingSalesTab {
public:
    QWidget* salesTab(state::ProviderContainer& container, QWidget* parent) const override;
};

} // namespace ravelin::sales
