/*
 * Holds decimal numbers as a whole numerator and a count of decimals, so that reading, shifting
 * and rounding avoid binary fractions. readExactDecimal does the parsing for the other two
 * readers, which first restrict or convert their input.
 */
#include "utils/exact_decimal.h"

#include <QLocale>

#include <cmath>

namespace ravelin {

namespace {

// With at most 9 decimals, every numerator fits in 18 digits.
constexpr int kMostWholeDigits = 9;

// Exponents up to 18 fit in qint64; zero or less gives 1.
qint64 powerOfTen(int exponent)
{
    qint64 power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

} // namespace

qint64 ExactDecimal::denominator() const { return powerOfTen(scale); }

qint64 ExactDecimal::scaledTo(int places) const
{
    if (places >= scale)
        return numerator * powerOfTen(places - scale);
    const qint64 divisor = powerOfTen(scale - places);
    const qint64 whole = numerator / divisor;
    const qint64 rest = numerator % divisor;
    // Rounds half away from zero: -125 at scale 2 taken to 1 place gives -12 with rest -5, hence
    // -13. The sign comes from the numerator because whole may be 0.
    if (2 * (rest < 0 ? -rest : rest) >= divisor)
        return whole + (numerator < 0 ? -1 : 1);
    return whole;
}

ExactDecimal ExactDecimal::shifted(int places) const
{
    // Moving the point only lowers the scale while it can: 1.25 shifted by 1 stays 125, now at
    // scale 1.
    if (places <= scale)
        return {numerator, scale - places};
    return {numerator * powerOfTen(places - scale), 0};
}

QString ExactDecimal::text() const
{
    const qint64 magnitude = numerator < 0 ? -numerator : numerator;
    // Padding guarantees a digit before the point: 5 at scale 2 becomes "005", which reads 0.05.
    QString digits = QString::number(magnitude).rightJustified(scale + 1, u'0');
    QString whole = digits.left(digits.size() - scale);
    QString fraction = digits.right(scale);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    const QString sign = numerator < 0 ? QStringLiteral("-") : QString();
    return fraction.isEmpty() ? sign + whole : sign + whole + u'.' + fraction;
}

std::optional<ExactDecimal> readExactDecimal(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype at = 0;
    const bool negative = at < t.size() && t[at] == u'-';
    if (negative)
        ++at;
    QString whole;
    QString fraction;
    bool point = false;
    for (; at < t.size(); ++at) {
        const QChar c = t[at];
        if (c == u'.' && !point)
            point = true;
        else if (c >= u'0' && c <= u'9')
            (point ? fraction : whole).append(c);
        else
            return std::nullopt;
    }
    // "5." and ".5" are accepted, a lone "." or "-" is not.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Leading zeros go first, so they do not count towards the limit on whole digits.
    while (whole.size() > 1 && whole.front() == u'0')
        whole.remove(0, 1);
    if (whole.size() > kMostWholeDigits)
        return std::nullopt;
    // One digit past the most kept decides the rounding.
    const bool roundUp = fraction.size() > ExactDecimal::kMostScale && fraction[ExactDecimal::kMostScale] >= u'5';
    fraction.truncate(ExactDecimal::kMostScale);
    const int scale = int(fraction.size());
    // Adding to the joined digits lets a rounding carry run into the whole part; the sign is
    // applied afterwards, so halves round away from zero.
    const qint64 numerator = (whole + fraction).toLongLong() + (roundUp ? 1 : 0);
    return ExactDecimal{negative ? -numerator : numerator, scale};
}

std::optional<ExactDecimal> readUnsignedDecimal(QStringView text)
{
    // Refuses the minus sign and the surrounding blanks that readExactDecimal would accept.
    bool digit = false;
    bool point = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    return digit ? readExactDecimal(text) : std::nullopt;
}

std::optional<ExactDecimal> exactDecimalOf(double value)
{
    if (!std::isfinite(value) || std::abs(value) >= 1e9)
        return std::nullopt;
    // The shortest text that reads back as the same double turns 0.1 into exactly 1 at scale 1;
    // the 'f' format avoids exponents, which the parser refuses.
    return readExactDecimal(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

} // namespace ravelin
