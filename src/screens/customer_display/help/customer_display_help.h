#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QDialog;
class QWidget;

namespace ravelin::pos {

QList<HelpSection> customerDisplayHelp();
// Opens the customer display's help over the context and returns at once.
QDialog* showCustomerDisplayHelp(QWidget* context);

} // namespace ravelin::pos
