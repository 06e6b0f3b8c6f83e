#pragma once

class QWidget;

namespace ravelin::sales {

// The help dialog of the sales history screen, titled "Sales History".
void showFinanceSalesHistoryHelp(QWidget* context);
// The help dialog of the Transaction Fees screen.
void showFinancePaymentAnalyticsHelp(QWidget* context);

} // namespace ravelin::sales
