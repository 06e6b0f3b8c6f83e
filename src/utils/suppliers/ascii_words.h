#pragma once

#include <QChar>

namespace ravelin {

// The ASCII word characters, as the matching patterns' \w and \b read them.
inline bool isAsciiWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

} // namespace ravelin
