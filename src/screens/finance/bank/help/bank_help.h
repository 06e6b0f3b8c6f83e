#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::payables {

// The bank screen's help, titled "Bank Statements", its first section "Overview".
QList<HelpSection> financeBankHelp();
// Opens it over the context without waiting.
void showFinanceBankHelp(QWidget* context);

// The supplier reconciliation screen's help, titled "Supplier Reconciliation".
QList<HelpSection> financeReconciliationHelp();
void showFinanceReconciliationHelp(QWidget* context);

// The bank VAT report's help, titled "VAT Analysis".
QList<HelpSection> financeBankVatHelp();
void showFinanceBankVatHelp(QWidget* context);

} // namespace ravelin::payables
