#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ravelin {

// The channel an order came through, in this order (the position is used).
enum class SalesChannel { online, shopifyPos, barTab, posSale, appOther, unknown };
inline constexpr std::array<const char*, 6> kSalesChannelNames = {
    "online", "shopifyPos", "barTab", "posSale", "appOther", "unknown"};

// The store's own channels by handle or app, then this application's tills and bar by
// their tags, then any other order this application made by its markers.
SalesChannel classifySalesChannel(
    const std::optional<QString>& appTitle, const std::optional<QString>& channelHandle, const QStringList& tags);

} // namespace ravelin
