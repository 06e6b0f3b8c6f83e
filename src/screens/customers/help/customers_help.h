#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::customers {

// The customers screen's help, opened over its context without waiting.
QList<HelpSection> customersHelp();
void showCustomersHelp(QWidget* context);

} // namespace ravelin::customers
