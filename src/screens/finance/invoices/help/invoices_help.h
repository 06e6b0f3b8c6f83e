#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::payables {

// The help of the invoice screens, its first section "Invoices vs Expenses".
QList<HelpSection> financeInvoicesHelp();
// Opens it over the context, titled "Invoices", without waiting.
void showFinanceInvoicesHelp(QWidget* context);

} // namespace ravelin::payables
