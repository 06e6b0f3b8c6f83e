#pragma once

#include "utils/orders/order_tile_labels.h"

#include <QColor>

namespace ravelin::orders {

// The shade each label colour of an order is drawn in.
QColor labelColour(LabelColour colour);

} // namespace ravelin::orders
