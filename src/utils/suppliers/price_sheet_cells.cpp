#include "utils/suppliers/price_sheet_cells.h"

#include "platform/whole_number.h"
#include "utils/exact_decimal.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ravelin {

namespace {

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

// Whether the text is a plain decimal number: [+-]? (digits [. digits?] | . digits)
// ([eE] [+-]? digits)?
bool isPlainDecimal(QStringView t)
{
    qsizetype at = 0;
    if (at < t.size() && (t[at] == u'+' || t[at] == u'-'))
        ++at;
    const qsizetype whole = digitsFrom(t, at);
    at += whole;
    qsizetype fraction = 0;
    if (at < t.size() && t[at] == u'.') {
        ++at;
        fraction = digitsFrom(t, at);
        at += fraction;
    }
    if (whole == 0 && fraction == 0)
        return false;
    if (at < t.size() && (t[at] == u'e' || t[at] == u'E')) {
        ++at;
        if (at < t.size() && (t[at] == u'+' || t[at] == u'-'))
            ++at;
        const qsizetype exponent = digitsFrom(t, at);
        if (exponent == 0)
            return false;
        at += exponent;
    }
    return at == t.size();
}

// The value of text that isPlainDecimal accepts; none when it lies beyond what a double
// holds.
std::optional<double> plainDecimalValue(QStringView t)
{
    QVarLengthArray<char, 64> ascii;
    ascii.reserve(t.size());
    for (const QChar c : t) {
        if (c != u'+')
            ascii.append(char(c.unicode()));
    }
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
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

// The centilitres of a number read exactly, rounded half away from zero; none when the
// number is too large to read exactly.
std::optional<qint64> centilitres(QStringView number, int shift)
{
    const std::optional<ExactDecimal> value = readExactDecimal(number);
    if (!value)
        return std::nullopt;
    return value->shifted(shift).scaledTo(0);
}

} // namespace

QStringView cellText(const QStringList& row, std::optional<qint64> column)
{
    if (!column || *column < 0 || *column >= row.size())
        return {};
    return QStringView(row.at(qsizetype(*column))).trimmed();
}

std::optional<QString> textOrNone(QStringView text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text.toString());
}

std::optional<double> readMoney(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    QVarLengthArray<QChar, 32> kept;
    qsizetype commas = 0;
    qsizetype points = 0;
    qsizetype lastComma = -1;
    qsizetype lastPoint = -1;
    for (const QChar c : text) {
        if (isCurrencySign(c) || c.isSpace())
            continue;
        if (c == u',') {
            ++commas;
            lastComma = kept.size();
        } else if (c == u'.') {
            ++points;
            lastPoint = kept.size();
        }
        kept.append(c);
    }
    // The position of the one decimal mark among commas; with points alone every point
    // stays one.
    qsizetype decimalAt = -1;
    if (commas > 0 && points > 0) {
        decimalAt = std::max(lastComma, lastPoint);
    } else if (commas > 0) {
        const qsizetype after = kept.size() - lastComma - 1;
        const bool digitsOnly = digitsFrom(QStringView(kept.data(), kept.size()), lastComma + 1) == after;
        if ((after == 1 || after == 2) && digitsOnly)
            decimalAt = lastComma;
    }
    QVarLengthArray<QChar, 32> plain;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QChar c = kept[i];
        const bool mark = c == u',' || c == u'.';
        if (!mark || (commas == 0 && c == u'.'))
            plain.append(c);
        else if (i == decimalAt)
            plain.append(u'.');
    }
    const QStringView number(plain.data(), plain.size());
    if (!isPlainDecimal(number))
        return std::nullopt;
    return plainDecimalValue(number);
}

std::optional<double> readDecimal(QStringView text)
{
    const QStringView t = text.trimmed();
    if (!isPlainDecimal(t))
        return std::nullopt;
    return plainDecimalValue(t);
}

std::optional<qint64> readWholeNumber(QStringView text)
{
    const std::optional<double> value = readDecimal(text);
    if (!value || std::trunc(*value) != *value)
        return std::nullopt;
    return platform::wholeWithin<qint64>(*value, -platform::kLargestExactWhole, platform::kLargestExactWhole);
}

std::optional<double> readAbv(QStringView text)
{
    QString withoutPercent = text.toString();
    withoutPercent.remove(u'%');
    return readDecimal(withoutPercent);
}

std::optional<QString> normaliseUnitSize(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringView t(trimmed);
    qsizetype at = digitsFrom(t, 0);
    if (at == 0)
        return trimmed;
    if (at < t.size() && t[at] == u'.') {
        const qsizetype fraction = digitsFrom(t, at + 1);
        if (fraction == 0)
            return trimmed;
        at += 1 + fraction;
    }
    const QStringView number = t.left(at);
    const QStringView unit = t.mid(at + blanksFrom(t, at));
    int shift = 0;
    if (unit.isEmpty()) {
        const std::optional<double> value = readDecimal(number);
        shift = value && *value < 3 ? 2 : 0;
    } else {
        const auto known = std::find_if(std::begin(kSizeUnits), std::end(kSizeUnits),
            [&](const SizeUnit& u) { return unit.compare(u.name, Qt::CaseInsensitive) == 0; });
        if (known == std::end(kSizeUnits))
            return trimmed;
        shift = known->shift;
    }
    const std::optional<qint64> cl = centilitres(number, shift);
    if (!cl)
        return trimmed;
    return QString::number(*cl) + QStringLiteral("cl");
}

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
        if (p + 1 < name.size() && name[p] == u'.' && isDigit(name[p + 1]))
            p += 1 + digitsFrom(name, p + 1);
        const QStringView size = name.mid(sizeStart, p - sizeStart);
        p += blanksFrom(name, p);
        const QStringView rest = name.mid(p);
        for (const QLatin1StringView unit : {QLatin1StringView("cl"), QLatin1StringView("ml"), QLatin1StringView("l")}) {
            if (rest.startsWith(unit, Qt::CaseInsensitive)) {
                bool ok = false;
                const qint64 pack = count.toLongLong(&ok);
                return {ok ? std::optional<qint64>(pack) : std::nullopt, size.toString() + unit};
            }
        }
    }
    return {};
}

} // namespace ravelin
