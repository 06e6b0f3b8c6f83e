/*
 * Declares two pairs of functions, each a source of help sections and a call that shows help from
 * a widget.
 */
#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::finance_stock {

QList<HelpSection> financeOverstockHelp();
void showFinanceOverstockHelp(QWidget* context);
QList<HelpSection> financeMissingCostHelp(const QString& barName);
void showFinanceMissingCostHelp(QWidget* context, const QString& barName);

} // namespace ravelin::finance_stock
