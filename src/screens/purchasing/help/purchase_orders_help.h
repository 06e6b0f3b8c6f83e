#pragma once

class QWidget;

namespace ravelin::purchasing {

// The help of the purchase orders list and of a new purchase order.
void showPurchaseOrdersHelp(QWidget* context);

} // namespace ravelin::purchasing
