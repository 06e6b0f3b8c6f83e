#pragma once

#include <QString>

namespace ravelin {

// The longest address a mailer takes.
inline constexpr qsizetype kLongestEmailAddress = 254;

// Whether the text is one e-mail address: exactly one "@" with something before it, a
// dot somewhere after it with something on both sides, no blank or line break, at most
// kLongestEmailAddress characters. Several addresses joined by commas or blanks fail.
bool isOneEmailAddress(const QString& text);

} // namespace ravelin
