/*
 * Judges by its characters alone whether a text has the form of a single e-mail address.
 */
#include "utils/email_address.h"

namespace ravelin {

bool isOneEmailAddress(const QString& text)
{
    if (text.isEmpty() || text.size() > kLongestEmailAddress || text.count(QLatin1Char('@')) != 1)
        return false;
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(';') || c.category() == QChar::Other_Control)
            return false;
    }
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const QString domain = text.mid(at + 1);
    // The first dot counts: "a@.b" gives 0 and "a@b" gives -1, and both are refused.
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    return at > 0 && dot > 0 && !domain.endsWith(QLatin1Char('.'));
}

} // namespace ravelin
