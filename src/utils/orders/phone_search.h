#pragma once

#include <QString>

#include <optional>

// Finding a customer by the digits of a phone number, however either side was written
// (+44 7700 900123, 0044 7700…, 07700 900123 all reduce to 7700900123).
namespace ravelin {

// Digits only; then a leading "00", then a leading "44", then every leading zero
// removed. Text without digits gives the empty text.
QString normalisePhoneForSearch(const QString& text);

// Whether the phone contains the searched digits; never when either reduces to nothing,
// nor for a search that is not mostly digits (a name or product with a digit in it).
bool phoneMatchesSearch(const std::optional<QString>& phone, const QString& search);

} // namespace ravelin
