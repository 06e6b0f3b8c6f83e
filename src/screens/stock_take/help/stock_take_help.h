#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::stock_take {

// The help of the stock-take and spot-check pages, each opened over its context
// without waiting.
QList<HelpSection> stockTakeSetupHelp();
QList<HelpSection> stockTakeCountHelp();
QList<HelpSection> stockTakeReportHelp();
QList<HelpSection> stockTakeListHelp();
QList<HelpSection> spotCheckHelp();

void showStockTakeSetupHelp(QWidget* context);
void showStockTakeCountHelp(QWidget* context);
void showStockTakeReportHelp(QWidget* context);
void showStockTakeListHelp(QWidget* context);
void showSpotCheckHelp(QWidget* context);

} // namespace ravelin::stock_take
