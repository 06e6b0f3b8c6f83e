#pragma once

#include <array>

namespace ravelin {

// Where revenue is booked: the shop's till, the bar, the online store.
enum class RevenueStream { shop, bar, online };
inline constexpr std::array<const char*, 3> kRevenueStreamNames = {"shop", "bar", "online"};

} // namespace ravelin
