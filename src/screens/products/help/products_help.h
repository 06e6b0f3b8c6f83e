#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::lookup {

// The help of the product browser, "Product Inventory".
QList<HelpSection> productsHelp();
void showProductsHelp(QWidget* context);

} // namespace ravelin::lookup
