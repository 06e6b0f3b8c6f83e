#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::purchasing {

// The help of the customer requests screen, section by section.
QList<HelpSection> customerRequestsHelpSections();
void showCustomerRequestsHelp(QWidget* context);

} // namespace ravelin::purchasing
