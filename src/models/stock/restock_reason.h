#pragma once

namespace ravelin::restock {

// Why a line of the restock screen's list exists, stored by its index. Not the supplier
// restock list's reason (models/restock_origin.h).
enum class RestockReason { outOfStock = 0, recentlySold = 1, manual = 2, belowMinStock = 3 };

} // namespace ravelin::restock
