#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::pos {

// The help of the bar tab screen ("Bar Tab") and of the bar tabs screen ("Brindle's Bar
// Tabs"), each opened over its context without waiting.
QList<HelpSection> barTabHelp();
QList<HelpSection> barTabsHelp();

void showBarTabHelp(QWidget* context);
void showBarTabsHelp(QWidget* context);

} // namespace ravelin::pos
