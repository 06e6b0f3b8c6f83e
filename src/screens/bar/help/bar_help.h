#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::bar {

// The help of the bar's transfer, tasting, menus and write-off log pages, each opened over its
// context without waiting.
QList<HelpSection> transferToBarHelp();
QList<HelpSection> tastingHelp();
QList<HelpSection> barMenusHelp();
QList<HelpSection> writeOffLogHelp();

void showTransferToBarHelp(QWidget* context);
void showTastingHelp(QWidget* context);
void showBarMenusHelp(QWidget* context);
void showWriteOffLogHelp(QWidget* context);

} // namespace ravelin::bar
