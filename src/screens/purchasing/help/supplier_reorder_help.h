#pragma once

class QWidget;

namespace ravelin::purchasing {

// The help of the supplier reorder screen, in both its views.
void showSupplierReorderHelp(QWidget* context);

} // namespace ravelin::purchasing
