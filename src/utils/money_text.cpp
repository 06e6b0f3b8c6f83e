/*
 * Turns amounts into text without keeping any state between calls. Most forms take whole pence,
 * split off the sign, and divide an unsigned magnitude by 100 for the pounds and its remainder for
 * the pence. Ungrouped amounts come from plainWritten, while grouped ones take their separators
 * from a fixed UK English locale, so the machine's own settings do not alter them. The public
 * functions differ mainly in rounding and in where the sign and "£" go.
 */
#include "utils/money_text.h"

#include "utils/pence.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ravelin::money {

namespace {

// The text before the amount, a "-" when it is negative, the whole pounds without
// separators and two digits of pence, from whole pence so no binary fraction shows
// through; written in place, as lists show thousands of amounts.
QString plainWritten(QStringView before, qint64 pence)
{
    const bool negative = pence < 0;
    // The lowest qint64 has no positive counterpart, so -pence would overflow. Subtracting from 0
    // in unsigned arithmetic gives the right magnitude for it too.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(pence) : static_cast<quint64>(pence);
    // The longest amount, 2^63 pence with a minus, needs 21 characters: 17 digits of pounds, the
    // point, two of pence and the sign.
    char16_t digits[24];
    // Digits come out lowest first, so the buffer fills from its end and `at` marks the first
    // character used: 1205 writes 5, 0, the point, 2, 1 and reads "12.05".
    qsizetype at = std::size(digits);
    const quint64 pennies = magnitude % 100;
    digits[--at] = char16_t(u'0' + pennies % 10);
    digits[--at] = char16_t(u'0' + pennies / 10);
    digits[--at] = u'.';
    // The test for zero follows the write, so an amount under a pound still gets its "0": 7 pence
    // gives "0.07".
    for (quint64 whole = magnitude / 100;;) {
        digits[--at] = char16_t(u'0' + whole % 10);
        whole /= 10;
        if (whole == 0)
            break;
    }
    if (negative)
        digits[--at] = u'-';
    const qsizetype length = qsizetype(std::size(digits)) - at;
    QString text(before.size() + length, Qt::Uninitialized);
    std::copy(before.begin(), before.end(), text.begin());
    std::copy(digits + at, digits + std::size(digits), text.begin() + before.size());
    return text;
}

// Whole pounds (grouped or not) and two digits of pence.
QString written(qint64 pence, bool grouped)
{
    if (!grouped)
        return plainWritten({}, pence);
    const bool negative = pence < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(pence) : static_cast<quint64>(pence);
    const QString wholeText = QLocale(QLocale::English, QLocale::UnitedKingdom).toString(magnitude / 100);
    return (negative ? QStringLiteral("-") : QString()) + wholeText + QLatin1Char('.')
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// The minus comes from written and so follows the "£": -123450 gives "£-1,234.50".
QString total(qint64 pence) { return QStringLiteral("£") + written(pence, true); }

QString wholePounds(qint64 pence)
{
    const bool negative = pence < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(pence) : static_cast<quint64>(pence);
    // Adding half a pound before the division rounds a half up in magnitude: 1250 gives 13, 1249
    // gives 12.
    const quint64 pounds = (magnitude + 50) / 100;
    const QString text = QStringLiteral("£") + QLocale(QLocale::English, QLocale::UnitedKingdom).toString(pounds);
    // The sign waits for the rounded figure, so -49 pence gives "£0".
    return negative && pounds > 0 ? QStringLiteral("-") + text : text;
}

QString grouped(qint64 pence)
{
    const QString amount = written(pence, true);
    // For a negative amount written has already put a minus first; mid(1) drops it so that the
    // sign can stand before the "£".
    return pence < 0 ? QStringLiteral("-£") + amount.mid(1) : QStringLiteral("£") + amount;
}

QString wholeGrouped(qint64 pence)
{
    const qint64 whole = pence::rounded(double(pence) / 100);
    const quint64 magnitude = whole < 0 ? 0 - static_cast<quint64>(whole) : static_cast<quint64>(whole);
    const QString amount = QLocale(QLocale::English, QLocale::UnitedKingdom).toString(magnitude);
    return (whole < 0 ? QStringLiteral("-£") : QStringLiteral("£")) + amount;
}

QString signedGrouped(qint64 pence) { return pence < 0 ? grouped(pence) : QStringLiteral("+") + grouped(pence); }

QString pounds(qint64 pence) { return plainWritten(u"£", pence); }

QString wholeTotal(qint64 pence)
{
    const quint64 magnitude = pence < 0 ? 0 - static_cast<quint64>(pence) : static_cast<quint64>(pence);
    const quint64 whole = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
    const QString amount = QStringLiteral("£") + QLocale(QLocale::English, QLocale::UnitedKingdom).toString(whole);
    return pence < 0 && whole != 0 ? QStringLiteral("-") + amount : amount;
}

QString decimals(qint64 pence) { return written(pence, false); }

QString takenOff(const QString& money) { return QStringLiteral("\u2212") + money; }

QString plainNumber(double value) { return QString::number(value, 'f', QLocale::FloatingPointShortest); }

QString fixed(double value, int decimals)
{
    // The clamp keeps the scale between 1 and 1,000,000, so the divisions below never meet a zero.
    const int places = std::clamp(decimals, 0, 6);
    const qint64 scale = qint64(std::pow(10, places));
    const qint64 units = pence::rounded(value * double(scale));
    const quint64 magnitude = units < 0 ? 0 - static_cast<quint64>(units) : static_cast<quint64>(units);
    QString text = QString::number(magnitude / quint64(scale));
    // The remainder is padded to the number of places, or 105 units at two places would read "1.5"
    // instead of "1.05".
    if (places > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % quint64(scale), places, 10, QLatin1Char('0'));
    return units < 0 ? QStringLiteral("-") + text : text;
}

} // namespace ravelin::money
