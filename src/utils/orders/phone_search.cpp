#include "utils/orders/phone_search.h"

namespace ravelin {

QString normalisePhoneForSearch(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    if (digits.startsWith(QLatin1String("00")))
        digits.remove(0, 2);
    if (digits.startsWith(QLatin1String("44")))
        digits.remove(0, 2);
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits[zeros] == u'0')
        ++zeros;
    return digits.mid(zeros);
}

namespace {

// More digits than other characters, leaving out blanks and the marks phone numbers are
// written with: "0770 900", "tel 7700" and "+44 (0)7700" are, "gin2" is not.
bool mostlyDigits(const QString& text)
{
    qsizetype digits = 0;
    qsizetype others = 0;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (!c.isSpace() && !QStringView(u"+()-./").contains(c))
            ++others;
    }
    return digits > others;
}

} // namespace

bool phoneMatchesSearch(const std::optional<QString>& phone, const QString& search)
{
    if (!mostlyDigits(search))
        return false;
    const QString wanted = normalisePhoneForSearch(search);
    if (wanted.isEmpty() || !phone)
        return false;
    const QString digits = normalisePhoneForSearch(*phone);
    return !digits.isEmpty() && digits.contains(wanted);
}

} // namespace ravelin
