#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::payables {

// The help of the invoice screens, its first section "Invoices vs Expenses".
QList<HelpSection> financeInvoicesHelp();
// Opens it over the context, titled "Invoices", without waiting.
void showFinanceInvoicesHelp(QWidget* context);

// The aged payables report's help, titled "AP Aging Report".
QList<HelpSection> financeApAgingHelp();
void showFinanceApAgingHelp(QWidget* context);
// The historic invoice import's help, titled "Import Historic Invoices".
QList<HelpSection> invoiceImportHelp();
void showInvoiceImportHelp(QWidget* context);

} // namespace ravelin::payables
