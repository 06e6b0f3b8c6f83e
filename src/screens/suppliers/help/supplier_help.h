#pragma once

#include <QList>

class QWidget;

namespace ravelin {
struct HelpSection;
}

namespace ravelin::suppliers {

// The help of the supplier detail screen ("Supplier Detail"), of the suppliers screen
// ("Suppliers") and of the due-diligence register ("Supplier Due Diligence").
QList<HelpSection> supplierDetailHelp();
QList<HelpSection> suppliersHelp();
QList<HelpSection> supplierDueDiligenceHelp();

// Opens the due-diligence help over the context widget and returns at once.
void showSupplierDueDiligenceHelp(QWidget* context);

} // namespace ravelin::suppliers
