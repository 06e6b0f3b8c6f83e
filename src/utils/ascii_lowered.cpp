/*
 * Lower-cases ASCII text in a single pass and leaves other text to Qt.
 */
#include "utils/ascii_lowered.h"

namespace ravelin {

std::optional<QString> asciiLowered(const QString& text)
{
    // The buffer may start unfilled: it is returned only after each position was written, and
    // dropped at the first character beyond ASCII.
    QString lowered(text.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(lowered.data());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return std::nullopt;
        *to++ = asciiLowerOf(u);
    }
    return lowered;
}

QString lowerCased(const QString& text)
{
    std::optional<QString> lowered = asciiLowered(text);
    return lowered ? *std::move(lowered) : text.toLower();
}

} // namespace ravelin
