/*
 * Reads text from price sheets: money, decimals, whole numbers, strengths, bottle sizes, and a
 * pack count with its size inside a product name. The number readers tidy their text in their own
 * ways and then leave the verdict to plainDecimalValue, which gives none for anything but one
 * complete number. Sizes go through normaliseUnitSizeText and the integer arithmetic of
 * centilitres instead, and a size that cannot be read comes back as trimmed text, not as none. No
 * state is kept between calls.
 */
#include "utils/suppliers/price_sheet_cells.h"

#include "platform/whole_number.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <cmath>

namespace ravelin {

namespace {

// ASCII digits only: QChar::isDigit also accepts those of other scripts, which the subtraction of
// u'0' in centilitres would turn into wrong values.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The length of the run of ASCII digits starting at `at`.
qsizetype digitsFrom(QStringView text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end - at;
}

qsizetype blanksFrom(QStringView text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && text[end].isSpace())
        ++end;
    return end - at;
}

// The value of a plain decimal number in ASCII, [+-]? (digits [. digits?] | . digits)
// ([eE] [+-]? digits)?; none for anything else and for a value beyond what a double
// holds.
std::optional<double> plainDecimalValue(std::string_view t)
{
    // The grammar is checked by hand before from_chars runs, because from_chars would also take
    // words such as "inf" and "nan".
    const auto digits = [&](size_t at) {
        size_t end = at;
        while (end < t.size() && t[end] >= '0' && t[end] <= '9')
            ++end;
        return end - at;
    };
    size_t at = 0;
    if (at < t.size() && (t[at] == '+' || t[at] == '-'))
        ++at;
    const size_t whole = digits(at);
    at += whole;
    size_t fraction = 0;
    if (at < t.size() && t[at] == '.') {
        ++at;
        fraction = digits(at);
        at += fraction;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "+" do
    // not.
    if (whole == 0 && fraction == 0)
        return std::nullopt;
    if (at < t.size() && (t[at] == 'e' || t[at] == 'E')) {
        ++at;
        if (at < t.size() && (t[at] == '+' || t[at] == '-'))
            ++at;
        const size_t exponent = digits(at);
        if (exponent == 0)
            return std::nullopt;
        at += exponent;
    }
    if (at != t.size())
        return std::nullopt;
    // from_chars refuses a leading plus, so it is skipped. The text cannot be empty here, as a
    // digit has been found.
    const char* from = t.data() + (t.front() == '+' ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(from, t.data() + t.size(), value);
    if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The ASCII of the text; none when it holds anything else.
std::optional<QVarLengthArray<char, 32>> asciiOf(QStringView text)
{
    QVarLengthArray<char, 32> ascii;
    ascii.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
        ascii.append(char(c.unicode()));
    }
    return ascii;
}

bool isCurrencySign(QChar c) { return c == u'£' || c == u'$' || c == u'€'; }

// The size units, each with its centilitres per unit as a power of ten.
struct SizeUnit {
    QLatin1StringView name;
    int shift; // centilitres = value × 10^shift
};
constexpr SizeUnit kSizeUnits[] = {
    {QLatin1StringView("cl"), 0},
    {QLatin1StringView("ml"), -1},
    {QLatin1StringView("l"), 2},
    {QLatin1StringView("litre"), 2},
    {QLatin1StringView("litres"), 2},
    {QLatin1StringView("ltr"), 2},
};

// The centilitres of digits with an optional fraction (`whole` and `fraction` digits of
// `number`) times 10^shift, rounded half away from zero; none when too large to hold.
std::optional<qint64> centilitres(QStringView number, qsizetype whole, int shift)
{
    // Checked before each multiplication by ten, so a value stays below 10^16 and cannot overflow
    // a qint64.
    constexpr qint64 kMost = 1'000'000'000'000'000; // 10^15
    qint64 value = 0;
    int scale = 0;
    for (qsizetype i = 0; i < number.size(); ++i) {
        if (i == whole)
            continue; // the point
        if (value >= kMost)
            return std::nullopt;
        value = value * 10 + (number[i].unicode() - u'0');
        if (i > whole)
            ++scale;
    }
    // From here a positive scale is the power of ten to divide by, a negative one the power to
    // multiply by. "0.75" in litres is 75 with scale 2 - 2 = 0, giving 75; "1.5" in litres is 15
    // with scale 1 - 2 = -1, giving 150.
    scale -= shift;
    for (; scale < 0; ++scale) {
        if (value >= kMost)
            return std::nullopt;
        value *= 10;
    }
    qint64 divisor = 1;
    for (; scale > 0; --scale) {
        if (divisor >= kMost)
            return 0;
        divisor *= 10;
    }
    // Adding half the divisor rounds a half up: 25 ml is (25 + 5) / 10 = 3.
    return (value + divisor / 2) / divisor;
}

} // namespace

QStringView cellText(const QStringList& row, std::optional<qint64> column)
{
    // A row may be shorter than the column asked for, which reads as an empty cell. The view
    // returned points into the row's own string, so the row must outlive it.
    if (!column || *column < 0 || *column >= row.size())
        return {};
    return QStringView(row.at(qsizetype(*column))).trimmed();
}

// Copies the text, so the result may outlive the row that the view points into.
std::optional<QString> textOrNone(QStringView text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text.toString());
}

// Copies the text without currency signs and blanks, works out which mark is the decimal one,
// drops the grouping marks and parses what is left. Letters are copied too, so "12.50 each" fails
// in the parser and is not read as 12.5.
std::optional<double> readMoney(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Only ASCII can make a number: anything else but the signs and blanks spoils it.
    QVarLengthArray<char, 32> kept;
    qsizetype commas = 0;
    qsizetype points = 0;
    qsizetype lastComma = -1;
    qsizetype lastPoint = -1;
    for (const QChar c : text) {
        if (isCurrencySign(c) || c.isSpace())
            continue;
        if (c.unicode() >= 0x80)
            return std::nullopt;
        if (c == u',') {
            ++commas;
            // Positions are counted in the kept characters, not in the source text, so signs and
            // blanks dropped earlier do not shift them.
            lastComma = kept.size();
        } else if (c == u'.') {
            ++points;
            lastPoint = kept.size();
        }
        kept.append(char(c.unicode()));
    }
    // The position of the one decimal mark among commas; with points alone every point
    // stays one.
    qsizetype decimalAt = -1;
    if (commas > 0 && points > 0) {
        // With both marks present the later one is the decimal mark: "1,234.56" and "1.234,56"
        // both give 1234.56.
        decimalAt = std::max(lastComma, lastPoint);
    } else if (commas > 0) {
        // With commas alone, one or two digits after the last make it a decimal mark: "12,50" is
        // 12.5, while "1,234" is 1234.
        const qsizetype after = kept.size() - lastComma - 1;
        const bool digitsOnly = std::all_of(kept.cbegin() + lastComma + 1, kept.cend(), [](char c) { return c >= '0' && c <= '9'; });
        if ((after == 1 || after == 2) && digitsOnly)
            decimalAt = lastComma;
    }
    // Compacts in place, which works because the write position never passes the read position.
    // Text without commas is left alone, so "1.234" stays 1.234 and "1.2.3" is refused by the
    // parser.
    if (commas > 0) {
        qsizetype to = 0;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const char c = kept[i];
            if (c != ',' && c != '.')
                kept[to++] = c;
            else if (i == decimalAt)
                kept[to++] = '.';
        }
        kept.resize(to);
    }
    return plainDecimalValue(std::string_view(kept.data(), size_t(kept.size())));
}

// Blanks around the number are allowed, blanks inside it are not.
std::optional<double> readDecimal(QStringView text)
{
    const std::optional<QVarLengthArray<char, 32>> ascii = asciiOf(text.trimmed());
    if (!ascii)
        return std::nullopt;
    return plainDecimalValue(std::string_view(ascii->data(), size_t(ascii->size())));
}

std::optional<qint64> readWholeNumber(QStringView text)
{
    const std::optional<double> value = readDecimal(text);
    // Judged by value, not by spelling: "12.0" and "1e3" pass as whole, "12.5" does not.
    if (!value || std::trunc(*value) != *value)
        return std::nullopt;
    return platform::wholeWithin<qint64>(*value, -platform::kLargestExactWhole, platform::kLargestExactWhole);
}

std::optional<double> readAbv(QStringView text)
{
    // The number keeps its scale as a percentage: "40%" and "40 %" both read as 40, not 0.4.
    QString withoutPercent = text.toString();
    withoutPercent.remove(u'%');
    return readDecimal(withoutPercent);
}

std::optional<QString> normaliseUnitSize(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return normaliseUnitSizeText(*text);
}

// Brings the spellings of one size to the same text, so that "0.7 l", "700ml" and "70 CL" all
// become "70cl". Only blank text gives none.
std::optional<QString> normaliseUnitSizeText(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const qsizetype whole = digitsFrom(t, 0);
    if (whole == 0)
        return t.toString();
    qsizetype at = whole;
    if (at < t.size() && t[at] == u'.') {
        const qsizetype fraction = digitsFrom(t, at + 1);
        if (fraction == 0)
            return t.toString();
        at += 1 + fraction;
    }
    const QStringView number = t.left(at);
    // The unit is all that follows the number, so "70cl bottle" matches no known unit and is
    // returned as it stands.
    const QStringView unit = t.mid(at + blanksFrom(t, at));
    int shift = 0;
    if (unit.isEmpty()) {
        // Without a unit, a number below 3 is litres.
        qsizetype first = 0;
        while (first + 1 < whole && number[first] == u'0')
            ++first;
        // Only the whole part needs testing, after its leading zeros: a single digit below 3 means
        // the number is below 3. "0.7" becomes 70cl and "1.5" 150cl, while "3" stays 3cl.
        shift = first + 1 == whole && number[first] < u'3' ? 2 : 0;
    } else {
        const auto known = std::find_if(std::begin(kSizeUnits), std::end(kSizeUnits),
            [&](const SizeUnit& u) { return unit.compare(u.name, Qt::CaseInsensitive) == 0; });
        if (known == std::end(kSizeUnits))
            return t.toString();
        shift = known->shift;
    }
    const std::optional<qint64> cl = centilitres(number, whole, shift);
    if (!cl)
        return t.toString();
    return QString::number(*cl) + QLatin1StringView("cl");
}

// Scans from the left for a count, an x, a size and a unit, with blanks allowed between them, and
// returns the first match: "Gin 6 x 70cl" gives 6 and "70cl".
PackInName extractPackFromDescription(QStringView name)
{
    qsizetype at = 0;
    while (at < name.size()) {
        if (!isDigit(name[at])) {
            ++at;
            continue;
        }
        const qsizetype countDigits = digitsFrom(name, at);
        const QStringView count = name.mid(at, countDigits);
        const qsizetype runEnd = at + countDigits;
        // Moved past the count before the rest is tried, so a failed try resumes right after it
        // and the size can serve as the next count. In "12 x 6 x 70cl", 12 fails for want of a
        // unit after the 6, then 6 x 70cl matches.
        at = runEnd;
        qsizetype p = runEnd + blanksFrom(name, runEnd);
        if (p >= name.size() || (name[p] != u'x' && name[p] != u'X'))
            continue;
        ++p;
        p += blanksFrom(name, p);
        const qsizetype sizeStart = p;
        const qsizetype sizeDigits = digitsFrom(name, p);
        if (sizeDigits == 0)
            continue;
        p += sizeDigits;
        // A point belongs to the size only when a digit follows it.
        if (p + 1 < name.size() && name[p] == u'.' && isDigit(name[p + 1]))
            p += 1 + digitsFrom(name, p + 1);
        const QStringView size = name.mid(sizeStart, p - sizeStart);
        p += blanksFrom(name, p);
        const QStringView rest = name.mid(p);
        for (const QLatin1StringView unit : {QLatin1StringView("cl"), QLatin1StringView("ml"), QLatin1StringView("l")}) {
            // Only the start of the rest is compared, and the unit is written as listed here: "6 X
            // 1 Litre" gives "1l".
            if (rest.startsWith(unit, Qt::CaseInsensitive)) {
                bool ok = false;
                const qint64 pack = count.toLongLong(&ok);
                // A count too long for a qint64 leaves the pack empty but keeps the size.
                return {ok ? std::optional<qint64>(pack) : std::nullopt, size.toString() + unit};
            }
        }
    }
    return {};
}

} // namespace ravelin
