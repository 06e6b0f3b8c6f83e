#pragma once

class QWidget;

namespace ravelin::purchasing {

// The help of a supplier's stock check.
void showStockCheckHelp(QWidget* context);

} // namespace ravelin::purchasing
