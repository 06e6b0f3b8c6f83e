#pragma once

#include <QString>

#include <optional>

// Finding a customer by the digits of a phone number, however either side was written
// (+44 7700 900123, 0044 7700…, 07700 900123 all reduce to 7700900123).
namespace ravelin {

// Digits only; then a leading "00", then a leading "44", then every leading zero
// removed. Text without digits gives the empty text.
QString normalisePhoneForSearch(const QString& text);

// The digits a search text looks for in phones: its normalised digits when it is
// written in phone characters alone (digits, blanks, "+", "(", ")", "-", "."), else
// the empty text, so a name or e-mail with a digit in it ("gin2") is not a phone search.
QString phoneSearchDigits(const QString& search);

// Whether the phone contains the searched digits; never when either reduces to nothing.
bool phoneMatchesSearch(const std::optional<QString>& phone, const QString& search);

} // namespace ravelin
