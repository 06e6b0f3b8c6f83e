#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::orders {

// The help of the orders screen, opened over its context without waiting.
QList<HelpSection> ordersHelp();
void showOrdersHelp(QWidget* context);

} // namespace ravelin::orders
