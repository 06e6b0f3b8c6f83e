#include "utils/stock/caseless_key.h"

#include "utils/ascii_lowered.h"

#include <algorithm>
#include <cstring>

namespace ravelin {

CaselessKey::CaselessKey(const QString& text)
{
    std::optional<QString> lowered = asciiLowered(text);
    ascii_ = lowered.has_value();
    text_ = ascii_ ? *std::move(lowered) : text;
}

int CaselessKey::compare(const CaselessKey& other) const
{
    // Lowered ASCII folds as the text it came from, so a mixed pair compares alike.
    return ascii_ && other.ascii_ ? text_.compare(other.text_) : text_.compare(other.text_, Qt::CaseInsensitive);
}

int caselessCompare(QStringView a, QStringView b)
{
    if (a.size() == b.size() && a.utf16() == b.utf16())
        return 0;
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i + 4 <= common; i += 4) {
        quint64 wx;
        quint64 wy;
        std::memcpy(&wx, x + i, sizeof wx);
        std::memcpy(&wy, y + i, sizeof wy);
        if (wx != wy)
            break;
    }
    for (; i < common; ++i) {
        if (x[i] == y[i])
            continue;
        if (x[i] >= 0x80 || y[i] >= 0x80)
            return a.compare(b, Qt::CaseInsensitive);
        const char16_t lx = x[i] >= u'A' && x[i] <= u'Z' ? char16_t(x[i] + (u'a' - u'A')) : x[i];
        const char16_t ly = y[i] >= u'A' && y[i] <= u'Z' ? char16_t(y[i] + (u'a' - u'A')) : y[i];
        if (lx != ly)
            return lx < ly ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

} // namespace ravelin
