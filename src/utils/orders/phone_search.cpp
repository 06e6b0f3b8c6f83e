/*
 * Reduces phone numbers and search texts to comparable digits and looks for one inside the other.
 */
#include "utils/orders/phone_search.h"

namespace ravelin {

QString normalisePhoneForSearch(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    // The order matters: 0044 7700 loses "00", then "44". Zeros go last, so +44 (0)7700 also ends
    // as 7700.
    if (digits.startsWith(QLatin1String("00")))
        digits.remove(0, 2);
    if (digits.startsWith(QLatin1String("44")))
        digits.remove(0, 2);
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits[zeros] == u'0')
        ++zeros;
    return digits.mid(zeros);
}

QString phoneSearchDigits(const QString& search)
{
    for (const QChar c : search) {
        if (!(c >= u'0' && c <= u'9') && !c.isSpace() && !QStringView(u"+()-.").contains(c))
            return QString();
    }
    return normalisePhoneForSearch(search);
}

bool phoneMatchesSearch(const std::optional<QString>& phone, const QString& search)
{
    const QString wanted = phoneSearchDigits(search);
    if (wanted.isEmpty() || !phone)
        return false;
    const QString digits = normalisePhoneForSearch(*phone);
    // The digits may stand anywhere in the number, so its last few are enough.
    return !digits.isEmpty() && digits.contains(wanted);
}

} // namespace ravelin
