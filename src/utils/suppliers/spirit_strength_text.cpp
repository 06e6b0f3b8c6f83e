#include "utils/suppliers/spirit_strength_text.h"

#include "utils/suppliers/ascii_words.h"

#include <cstdint>

namespace ravelin {

using namespace Qt::Literals::StringLiterals;

namespace {

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 9 && u <= 13);
}

qsizetype blanksFrom(QStringView text, qsizetype i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

qsizetype digitsFrom(QStringView text, qsizetype i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

// Where the word's letters end when the text holds them from i, ignoring case; -1 when
// it does not. The words read here fold to no character but their two cases.
qsizetype lettersEnd(QStringView text, qsizetype i, QLatin1StringView word)
{
    if (i + word.size() > text.size())
        return -1;
    for (qsizetype k = 0; k < word.size(); ++k) {
        if ((text[i + k].unicode() | 0x20) != char16_t(word[k].toLatin1()))
            return -1;
    }
    return i + word.size();
}

// As lettersEnd, when a word boundary follows.
qsizetype wordEnd(QStringView text, qsizetype i, QLatin1StringView word)
{
    const qsizetype end = lettersEnd(text, i, word);
    return end < 0 || (end < text.size() && isAsciiWordCharacter(text[end])) ? -1 : end;
}

struct StrengthMatch {
    qsizetype end = -1;
    qsizetype numberEnd = 0;
};

// The place standing at p, a digit with no word character before it: where it and its
// number end; none when there is none.
StrengthMatch strengthAt(QStringView text, qsizetype p)
{
    // Only the longest number can be followed by the percent sign: a shorter one is
    // followed by a digit or by the point.
    qsizetype number = digitsFrom(text, p);
    if (number + 1 < text.size() && text[number] == u'.' && isDigit(text[number + 1]))
        number = digitsFrom(text, number + 1);
    const qsizetype sign = blanksFrom(text, number);
    if (sign >= text.size() || text[sign] != u'%')
        return {};
    const qsizetype word = blanksFrom(text, sign + 1);
    qsizetype end = wordEnd(text, word, "abv"_L1);
    if (const qsizetype vol = lettersEnd(text, word, "vol"_L1); end < 0 && vol >= 0) {
        end = wordEnd(text, blanksFrom(text, vol), "abv"_L1);
        if (end < 0)
            end = wordEnd(text, word, "vol"_L1);
    }
    return {end < 0 ? sign + 1 : end, number};
}

} // namespace

std::optional<double> takeSpiritStrength(QString& name, bool read)
{
    if (!name.contains(u'%'))
        return std::nullopt;
    // Read through a view: indexing the text itself would check at every character
    // whether it must be copied before a write.
    const QStringView text(name);
    QString out;
    qsizetype from = 0;
    std::optional<double> abv;
    for (qsizetype p = 0; p < text.size(); ++p) {
        if (!isDigit(text[p]) || (p > 0 && isAsciiWordCharacter(text[p - 1])))
            continue;
        const StrengthMatch match = strengthAt(text, p);
        if (match.end < 0)
            continue;
        if (out.isNull()) {
            out.reserve(text.size());
            if (read)
                abv = decimalOf(text.mid(p, match.numberEnd - p));
        }
        out += text.mid(from, p - from);
        out += u' ';
        from = match.end;
        p = match.end - 1;
    }
    if (out.isNull())
        return std::nullopt;
    out += text.mid(from);
    name = std::move(out);
    return abv;
}

std::optional<double> decimalOf(QStringView digits)
{
    // Up to 15 digits the number is their integer over a power of ten: one division of
    // two exact values, and so rounded as reading the text rounds it.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
        1e14, 1e15};
    std::int64_t whole = 0;
    qsizetype count = 0;
    qsizetype afterPoint = -1;
    for (const QChar c : digits) {
        if (c == u'.' && afterPoint < 0) {
            afterPoint = 0;
            continue;
        }
        if (!isDigit(c) || ++count > 15) {
            bool ok = false;
            const double read = digits.toDouble(&ok);
            return ok ? std::optional<double>(read) : std::nullopt;
        }
        whole = whole * 10 + (c.unicode() - u'0');
        if (afterPoint >= 0)
            ++afterPoint;
    }
    if (count == 0)
        return std::nullopt;
    return afterPoint > 0 ? double(whole) / kPowers[afterPoint] : double(whole);
}

} // namespace ravelin
