#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::finance_stock {

QList<HelpSection> financeInventoryHelp();
// Opens the inventory analytics help over the context without waiting.
void showFinanceInventoryHelp(QWidget* context);

} // namespace ravelin::finance_stock
