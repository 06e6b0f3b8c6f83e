#include "utils/stock/caseless_key.h"

namespace ravelin {

CaselessKey::CaselessKey(const QString& text)
    : text_(text.size(), Qt::Uninitialized)
{
    char16_t* to = reinterpret_cast<char16_t*>(text_.data());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            text_ = text;
            ascii_ = false;
            return;
        }
        *to++ = u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    }
}

int CaselessKey::compare(const CaselessKey& other) const
{
    // Lowered ASCII folds as the text it came from, so a mixed pair compares alike.
    return ascii_ && other.ascii_ ? text_.compare(other.text_) : text_.compare(other.text_, Qt::CaseInsensitive);
}

} // namespace ravelin
