#pragma once

#include <QString>

#include <optional>

namespace ravelin {

// An ASCII character lower-cased as QString::toLower does it: A–Z to a–z, the rest as
// they are.
inline char16_t asciiLowerOf(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

// The text lower-cased as QString::toLower does it, when it is all ASCII: A–Z lowered
// in one pass without Qt's case tables. None for text beyond ASCII.
std::optional<QString> asciiLowered(const QString& text);

// The text lower-cased as QString::toLower does it, ASCII text in one plain pass.
QString lowerCased(const QString& text);

} // namespace ravelin
