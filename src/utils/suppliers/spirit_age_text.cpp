#include "utils/suppliers/spirit_age_text.h"

#include "utils/suppliers/ascii_words.h"

#include <QStringView>

#include <utility>
#include <vector>

namespace ravelin {

using namespace Qt::Literals::StringLiterals;

namespace {

bool isAgeDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

bool isAgeBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 9 && u <= 13);
}

bool wordAt(QStringView text, qsizetype i) { return i >= 0 && i < text.size() && isAsciiWordCharacter(text[i]); }

// A word boundary before position i: a word character on one side only.
bool boundaryAt(QStringView text, qsizetype i) { return wordAt(text, i - 1) != wordAt(text, i); }

// Whether the character is the lower-case ASCII letter, ignoring case: the long s is an s.
bool isAgeLetter(QChar c, char16_t letter)
{
    const char16_t u = c.unicode();
    return (u | 0x20) == letter || (letter == u's' && u == u'\x017F');
}

// Where the letters end when they stand at i; -1 when they do not.
qsizetype lettersEnd(QStringView text, qsizetype i, QLatin1StringView letters)
{
    if (i + letters.size() > text.size())
        return -1;
    for (qsizetype k = 0; k < letters.size(); ++k) {
        if (!isAgeLetter(text[i + k], char16_t(letters[k].unicode())))
            return -1;
    }
    return i + letters.size();
}

// Where the run of blanks from i ends; -1 when it is shorter than `least`.
qsizetype blanksEnd(QStringView text, qsizetype i, qsizetype least)
{
    qsizetype j = i;
    while (j < text.size() && isAgeBlank(text[j]))
        ++j;
    return j - i >= least ? j : -1;
}

// The length of the run of digits from i when it is one or two long and begins at a
// boundary: only then can "\b(\d{1,2})" match whole before what each form wants next.
qsizetype ageDigitsAt(QStringView text, qsizetype i)
{
    if (i >= text.size() || !isAgeDigit(text[i]) || wordAt(text, i - 1))
        return 0;
    qsizetype run = 1;
    while (i + run < text.size() && isAgeDigit(text[i + run]))
        ++run;
    return run <= 2 ? run : 0;
}

// The end of "word" with an optional s after it, then a boundary: with the s first.
qsizetype endWithOptionalS(QStringView text, qsizetype i, QLatin1StringView word)
{
    const qsizetype end = lettersEnd(text, i, word);
    if (end < 0)
        return -1;
    if (end < text.size() && isAgeLetter(text[end], u's') && boundaryAt(text, end + 1))
        return end + 1;
    return boundaryAt(text, end) ? end : -1;
}

struct AgeMatch {
    qsizetype end = -1;
    qsizetype digits = 0;
    qsizetype digitCount = 0;
};

// Each form's match starting at i, as its pattern would find it there.
using AgeForm = AgeMatch (*)(QStringView text, qsizetype i);

// \b(\d{1,2})\s+years?\s+old\b
AgeMatch yearsOld(QStringView text, qsizetype i)
{
    const qsizetype count = ageDigitsAt(text, i);
    if (count == 0)
        return {};
    qsizetype j = blanksEnd(text, i + count, 1);
    if (j < 0 || (j = lettersEnd(text, j, "year"_L1)) < 0)
        return {};
    if (j < text.size() && isAgeLetter(text[j], u's'))
        ++j;
    if ((j = blanksEnd(text, j, 1)) < 0 || (j = lettersEnd(text, j, "old"_L1)) < 0 || !boundaryAt(text, j))
        return {};
    return {j, i, count};
}

// \baged\s+(\d{1,2})\b
AgeMatch agedYears(QStringView text, qsizetype i)
{
    if (wordAt(text, i - 1))
        return {};
    qsizetype j = lettersEnd(text, i, "aged"_L1);
    if (j < 0 || (j = blanksEnd(text, j, 1)) < 0)
        return {};
    if (j >= text.size() || !isAgeDigit(text[j]))
        return {};
    qsizetype run = 1;
    while (j + run < text.size() && isAgeDigit(text[j + run]))
        ++run;
    if (run > 2 || wordAt(text, j + run))
        return {};
    return {j + run, j, run};
}

// \b(\d{1,2})\s*yo\b
AgeMatch yearsYo(QStringView text, qsizetype i)
{
    const qsizetype count = ageDigitsAt(text, i);
    if (count == 0)
        return {};
    qsizetype j = blanksEnd(text, i + count, 0);
    if ((j = lettersEnd(text, j, "yo"_L1)) < 0 || !boundaryAt(text, j))
        return {};
    return {j, i, count};
}

// \b(\d{1,2})\s*yr[s]?\b
AgeMatch yearsYr(QStringView text, qsizetype i)
{
    const qsizetype count = ageDigitsAt(text, i);
    if (count == 0)
        return {};
    const qsizetype j = endWithOptionalS(text, blanksEnd(text, i + count, 0), "yr"_L1);
    return j < 0 ? AgeMatch{} : AgeMatch{j, i, count};
}

// \b(\d{1,2})\s+years?\b
AgeMatch yearsAlone(QStringView text, qsizetype i)
{
    const qsizetype count = ageDigitsAt(text, i);
    if (count == 0)
        return {};
    qsizetype j = blanksEnd(text, i + count, 1);
    if (j < 0 || (j = endWithOptionalS(text, j, "year"_L1)) < 0)
        return {};
    return {j, i, count};
}

// Each form with whether it starts with the age's digits, else with the "a" of "aged".
constexpr std::pair<AgeForm, bool> kAgeForms[] = {
    {yearsOld, true}, {agedYears, false}, {yearsYo, true}, {yearsYr, true}, {yearsAlone, true}};

// Where the forms can start in the text, in order: the digits of a number of one or two
// digits standing at a boundary and followed, blanks between, by a "y" (each form that
// starts with digits wants "year", "yo" or "yr" there); the "a" of each "aged" standing at one.
struct AgeStarts {
    std::vector<qsizetype> byDigits;
    std::vector<qsizetype> byAged;
};

AgeStarts ageStartsOf(QStringView text)
{
    AgeStarts starts;
    for (qsizetype p = 0; p < text.size(); ++p) {
        if (isAgeDigit(text[p])) {
            const qsizetype count = ageDigitsAt(text, p);
            if (count > 0) {
                const qsizetype after = blanksEnd(text, p + count, 0);
                if (after < text.size() && isAgeLetter(text[after], u'y'))
                    starts.byDigits.push_back(p);
            }
            // The rest of the run starts no form.
            while (p + 1 < text.size() && isAgeDigit(text[p + 1]))
                ++p;
        } else if (isAgeLetter(text[p], u'a') && !wordAt(text, p - 1) && lettersEnd(text, p, "aged"_L1) >= 0) {
            starts.byAged.push_back(p);
        }
    }
    return starts;
}

} // namespace

std::optional<int> takeSpiritAge(QString& name)
{
    std::optional<int> age;
    AgeStarts starts = ageStartsOf(name);
    for (const auto& [form, byDigits] : kAgeForms) {
        // Read through a view: indexing the text itself would check at every character
        // whether it must be copied before a write.
        const QStringView text(name);
        QString out;
        qsizetype from = 0;
        for (const qsizetype p : byDigits ? starts.byDigits : starts.byAged) {
            if (p < from)
                continue;
            const AgeMatch match = form(text, p);
            if (match.end < 0)
                continue;
            if (out.isNull()) {
                out.reserve(text.size());
                if (!age)
                    age = text.mid(match.digits, match.digitCount).toInt();
            }
            out += text.mid(from, p - from);
            out += u' ';
            from = match.end;
        }
        if (out.isNull())
            continue;
        out += text.mid(from);
        name = std::move(out);
        starts = ageStartsOf(name);
    }
    return age;
}

} // namespace ravelin
