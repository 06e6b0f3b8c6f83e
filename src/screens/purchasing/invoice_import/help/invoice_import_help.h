#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::purchasing {

// The help of the invoice import, "Invoice Import", opened over its context without
// waiting.
QList<HelpSection> invoiceImportHelp();
void showInvoiceImportHelp(QWidget* context);

} // namespace ravelin::purchasing
