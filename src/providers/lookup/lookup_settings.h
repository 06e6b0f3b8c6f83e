#pragma once

#include "providers/settings_table.h"

#include <QString>

// The lookup area's settings.
namespace ravelin {

namespace lookup_settings {
using namespace Qt::Literals::StringLiterals;

// The price-comparison service's key (PricesApiKeyNotifier).
inline constexpr SettingRowOf<QString> kPricesApiKey{
    SettingRow::confidential("prices_api_key"_L1, "pricesApiKey").labelled("PricesAPI Key"), trimmedText};
} // namespace lookup_settings

} // namespace ravelin
