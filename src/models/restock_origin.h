#pragma once

#include <array>

namespace ravelin {

// Why a line is on the supplier restock list, stored by value name in declaration order.
enum class RestockReason { soldOut, soldRecently, belowMinStock, manual, picking };
inline constexpr std::array<const char*, 5> kRestockReasonNames = {
    "soldOut", "soldRecently", "belowMinStock", "manual", "picking"};

// Where a line of the supplier restock list was added, stored by value name; `list` is
// also what a line without a known source reads as.
enum class RestockSource { sales, pos, bar, findProduct, findStock, orders, list };
inline constexpr std::array<const char*, 7> kRestockSourceNames = {
    "sales", "pos", "bar", "findProduct", "findStock", "orders", "list"};

// Lines of these reasons were put on the list by people; generation never changes them.
constexpr bool isPlacedByHand(RestockReason reason)
{
    return reason == RestockReason::manual || reason == RestockReason::picking;
}

} // namespace ravelin
