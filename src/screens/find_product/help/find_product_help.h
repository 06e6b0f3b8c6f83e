#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::lookup {

// The help of Find Product.
QList<HelpSection> findProductHelp();
void showFindProductHelp(QWidget* context);

} // namespace ravelin::lookup
