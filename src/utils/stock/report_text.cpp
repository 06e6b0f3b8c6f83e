#include "utils/stock/report_text.h"

#include <array>
#include <cstdint>

namespace ravelin {

namespace {

QString caseFoldedByAppending(const QString& text)
{
    QString key;
    key.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(text.at(i), text.at(++i));
        const char32_t folded = QChar::toCaseFolded(code);
        if (QChar::requiresSurrogates(folded)) {
            key.append(QChar(QChar::highSurrogate(folded)));
            key.append(QChar(QChar::lowSurrogate(folded)));
        } else {
            key.append(QChar(char16_t(folded)));
        }
    }
    return key;
}

} // namespace

double reportDecimal(const QString& text, bool* ok)
{
    // Below 10^15 the digits are an exact double and so is a power of ten up to 10^15: one
    // division, rounded correctly, gives the correctly rounded value of the decimal, as
    // toDouble does. Anything else (signs, spaces, exponents, more digits) goes to it.
    static constexpr std::array<double, 16> kPowers = {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = -1;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            digits = digits * 10 + (u - u'0');
            ++count;
            if (decimals >= 0)
                ++decimals;
        } else if (u == u'.' && decimals < 0) {
            decimals = 0;
        } else {
            return text.toDouble(ok);
        }
    }
    if (count == 0 || count > 15 || decimals == 0)
        return text.toDouble(ok);
    if (ok)
        *ok = true;
    return double(digits) / kPowers[size_t(decimals < 0 ? 0 : decimals)];
}

QString caseFoldedKey(const QString& text)
{
    // Folding keeps a character in its plane, so the key has the title's length and is
    // written in place; a fold that would not is written by appending.
    const qsizetype size = text.size();
    QString key(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out[i] = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
            continue;
        }
        const bool pair = QChar::isHighSurrogate(u) && i + 1 < size && text.at(i + 1).isLowSurrogate();
        const char32_t folded = QChar::toCaseFolded(pair ? QChar::surrogateToUcs4(u, text.at(i + 1).unicode()) : char32_t(u));
        if (QChar::requiresSurrogates(folded) != pair)
            return caseFoldedByAppending(text);
        if (pair) {
            out[i] = QChar::highSurrogate(folded);
            out[++i] = QChar::lowSurrogate(folded);
        } else {
            out[i] = char16_t(folded);
        }
    }
    return key;
}

FoldedTitle foldedTitle(const QString& text)
{
    // The case-insensitive comparison folds each character and compares the folded code
    // units in turn; a unit past the end counts as 0, below any other, so a tie of the
    // numbers is settled by the whole comparison.
    std::array<char16_t, 4> units{};
    size_t n = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size && n < units.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            units[n++] = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
            continue;
        }
        char32_t code = u;
        if (QChar::isHighSurrogate(u) && i + 1 < size && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(u, text.at(++i).unicode());
        const char32_t folded = QChar::toCaseFolded(code);
        if (QChar::requiresSurrogates(folded)) {
            units[n++] = QChar::highSurrogate(folded);
            if (n < units.size())
                units[n++] = QChar::lowSurrogate(folded);
        } else {
            units[n++] = char16_t(folded);
        }
    }
    quint64 prefix = 0;
    for (const char16_t u : units)
        prefix = (prefix << 16) | u;
    return {prefix, &text, std::nullopt};
}

} // namespace ravelin
