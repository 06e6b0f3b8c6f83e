#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::finance {

// The help of the accounting settings: what each choice does.
QList<HelpSection> accountingSettingsHelp();
// Opens it over the context, titled "Accounting Settings", without waiting.
void showAccountingSettingsHelp(QWidget* context);

} // namespace ravelin::finance
