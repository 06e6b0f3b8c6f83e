#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::lookup {

// The help of the web price lookup, "Barcode Lookup".
QList<HelpSection> barcodeHelp();
void showBarcodeHelp(QWidget* context);

} // namespace ravelin::lookup
