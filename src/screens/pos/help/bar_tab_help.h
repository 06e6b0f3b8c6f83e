#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::pos {

// The help of the bar tab screen ("Bar Tab"), opened over its context without waiting.
QList<HelpSection> barTabHelp();

void showBarTabHelp(QWidget* context);

} // namespace ravelin::pos
