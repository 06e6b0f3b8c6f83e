#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::settings {

// The help of the e-mail log, in the order shown.
QList<HelpSection> emailLogHelpSections();
void showEmailLogHelp(QWidget* context);

} // namespace ravelin::settings
