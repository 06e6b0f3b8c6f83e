#pragma once

#include "models/purchasing/supplier_order.h"

class QLabel;
class QWidget;

namespace ravelin::purchasing {

// The order's status as a small rounded pill in its colour (draft orange, sent blue,
// received green, partial teal), named "orderStatusPill".
QLabel* orderStatusPill(SupplierOrderStatus status, QWidget* parent);

} // namespace ravelin::purchasing
