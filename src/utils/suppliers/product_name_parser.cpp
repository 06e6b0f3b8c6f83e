#include "utils/suppliers/product_name_parser.h"

#include "utils/suppliers/ascii_words.h"
#include "utils/suppliers/match_names.h"
#include "utils/suppliers/spirit_age_text.h"
#include "utils/suppliers/spirit_strength_text.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace ravelin {

using namespace Qt::Literals::StringLiterals;

namespace {

using Pattern = QRegularExpression;

constexpr auto kIgnoringCase = QRegularExpression::CaseInsensitiveOption;
constexpr auto kCaseSensitive = QRegularExpression::NoPatternOption;

Pattern compiled(const QString& pattern, QRegularExpression::PatternOptions options)
{
    Pattern out(pattern, options);
    out.optimize();
    return out;
}

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// The runs of word characters of the text: what a pattern's \b...\b can match whole.
template <typename Visit>
bool anyWord(QStringView text, Visit isWanted)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool word = i < text.size() && isAsciiWordCharacter(text[i]);
        if (word && start < 0)
            start = i;
        if (!word && start >= 0) {
            if (isWanted(text.mid(start, i - start)))
                return true;
            start = -1;
        }
    }
    return false;
}

// The separator class and the blanks of the normalising patterns.
bool isSeparator(char16_t u)
{
    switch (u) {
    case u',': case u'.': case u'-': case u'\x2013': case u'(': case u')': case u'[': case u']': case u'/': case u'\\':
    case u'&':
        return true;
    default:
        return false;
    }
}

bool isAsciiBlank(char16_t u) { return u == u' ' || (u >= 9 && u <= 13); }

bool hasDigit(QStringView text) { return std::any_of(text.begin(), text.end(), isDigit); }

// Whether a number stands before a unit's first letter (c, m or l), blanks between:
// what the size pattern needs to match at all.
bool mayHoldSize(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            continue;
        qsizetype j = i;
        while (j < text.size() && (isDigit(text[j]) || text[j] == u'.'))
            ++j;
        while (j < text.size() && isAsciiBlank(text[j].unicode()))
            ++j;
        if (j < text.size()) {
            const char16_t u = text[j].unicode() | 0x20;
            if (u == u'c' || u == u'm' || u == u'l')
                return true;
        }
        i = j - 1;
    }
    return false;
}

bool hasFourDigits(QStringView text)
{
    int run = 0;
    for (const QChar c : text) {
        run = isDigit(c) ? run + 1 : 0;
        if (run == 4)
            return true;
    }
    return false;
}

// Whether the character is the letter (a lower-case ASCII letter) as the patterns match
// it ignoring case: either case, and the long s and the Kelvin sign, which fold to s and k.
bool isLetterIgnoringCase(char16_t u, char letter)
{
    return (u | 0x20) == char16_t(letter) || (letter == 's' && u == u'\x017F') || (letter == 'k' && u == u'\x212A');
}

// Whether the text holds the word's letters in a row, ignoring case as the patterns do.
bool containsIgnoringCase(QStringView text, QLatin1StringView word)
{
    const char first = word.front().toLatin1();
    for (qsizetype i = 0; i + word.size() <= text.size(); ++i) {
        if (!isLetterIgnoringCase(text[i].unicode(), first))
            continue;
        qsizetype k = 1;
        while (k < word.size() && isLetterIgnoringCase(text[i + k].unicode(), word[k].toLatin1()))
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

const QHash<QString, QString>& numberWords();

// The value of a word of ASCII word characters that is a number word ignoring case; 0
// for any other word.
int numberWordValue(QStringView word)
{
    struct Number {
        QLatin1StringView word;
        int value = 0;
    };
    // The number words by their length, from three letters to nine.
    static constexpr std::array<std::array<Number, 5>, 7> kByLength{{
        {{{"one"_L1, 1}, {"two"_L1, 2}, {"six"_L1, 6}, {"ten"_L1, 10}}},
        {{{"four"_L1, 4}, {"five"_L1, 5}, {"nine"_L1, 9}}},
        {{{"three"_L1, 3}, {"seven"_L1, 7}, {"eight"_L1, 8}, {"forty"_L1, 40}, {"fifty"_L1, 50}}},
        {{{"eleven"_L1, 11}, {"twelve"_L1, 12}, {"twenty"_L1, 20}, {"thirty"_L1, 30}}},
        {{{"fifteen"_L1, 15}, {"sixteen"_L1, 16}}},
        {{{"thirteen"_L1, 13}, {"fourteen"_L1, 14}, {"eighteen"_L1, 18}, {"nineteen"_L1, 19}}},
        {{{"seventeen"_L1, 17}}},
    }};
    if (word.size() < 3 || word.size() > 9)
        return 0;
    // An ASCII word character lowers by its 0x20 bit alone; digits and "_" then equal no letter.
    const auto lowered = [&word](qsizetype k) { return char(word[k].unicode() | 0x20); };
    for (const Number& number : kByLength[size_t(word.size() - 3)]) {
        if (number.value == 0)
            break;
        qsizetype k = 0;
        while (k < word.size() && lowered(k) == number.word[k].toLatin1())
            ++k;
        if (k == word.size())
            return number.value;
    }
    return 0;
}

bool isNumberWord(QStringView word) { return numberWordValue(word) != 0; }

// Where the run of ASCII word characters from i ends.
qsizetype wordRunEnd(QStringView text, qsizetype i)
{
    while (i < text.size() && isAsciiWordCharacter(text[i]))
        ++i;
    return i;
}

// The number words of an ASCII text as digits, as replacing "twenty", one blank or "-"
// and a unit word by "2" and the unit's digit, then each number word by its number,
// would give them: the words and their boundaries of ASCII text are those of the
// patterns, and a replacement's digits stand where the words stood.
QString asciiNumberWordsAsDigits(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (!isAsciiWordCharacter(text[i])) {
            ++i;
            continue;
        }
        const qsizetype end = wordRunEnd(text, i);
        const int value = numberWordValue(text.mid(i, end - i));
        if (value == 0) {
            i = end;
            continue;
        }
        out += text.mid(from, i - from);
        from = end;
        if (value == 20 && end + 1 < text.size() && (isAsciiBlank(text[end].unicode()) || text[end] == u'-')) {
            const qsizetype unitEnd = wordRunEnd(text, end + 1);
            const int unit = numberWordValue(text.mid(end + 1, unitEnd - end - 1));
            if (unit > 0 && unit < 10) {
                out += QString::number(20 + unit);
                from = i = unitEnd;
                continue;
            }
        }
        out += QString::number(value);
        i = end;
    }
    out += text.mid(from);
    return out;
}

const QHash<QString, QString>& numberWords()
{
    static const QHash<QString, QString> words{{u"one"_s, u"1"_s}, {u"two"_s, u"2"_s}, {u"three"_s, u"3"_s},
        {u"four"_s, u"4"_s}, {u"five"_s, u"5"_s}, {u"six"_s, u"6"_s}, {u"seven"_s, u"7"_s},
        {u"eight"_s, u"8"_s}, {u"nine"_s, u"9"_s}, {u"ten"_s, u"10"_s}, {u"eleven"_s, u"11"_s},
        {u"twelve"_s, u"12"_s}, {u"thirteen"_s, u"13"_s}, {u"fourteen"_s, u"14"_s}, {u"fifteen"_s, u"15"_s},
        {u"sixteen"_s, u"16"_s}, {u"seventeen"_s, u"17"_s}, {u"eighteen"_s, u"18"_s},
        {u"nineteen"_s, u"19"_s}, {u"twenty"_s, u"20"_s}, {u"thirty"_s, u"30"_s}, {u"forty"_s, u"40"_s},
        {u"fifty"_s, u"50"_s}};
    return words;
}

// Every match replaced by what `replacement` gives for it, taken as plain text.
template <typename Replacement>
QString replaced(const QString& text, const Pattern& pattern, Replacement replacement)
{
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    if (!it.hasNext())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(from, match.capturedStart() - from);
        out += replacement(match);
        from = match.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// Every match blanked; the first match, when there was one, is given back.
QRegularExpressionMatch blankAll(QString& text, const Pattern& pattern)
{
    QRegularExpressionMatch first;
    bool found = false;
    text = replaced(text, pattern, [&](const QRegularExpressionMatch& match) {
        if (!found) {
            first = match;
            found = true;
        }
        return QStringLiteral(" ");
    });
    return first;
}

std::optional<int> wholeOf(const QString& digits)
{
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Group 1 when it took part in the match, else group 2.
QString firstGroup(const QRegularExpressionMatch& match)
{
    return match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2);
}

std::optional<int> yearOf(const Pattern& pattern, const QString& text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? wholeOf(firstGroup(match)) : std::nullopt;
}

qsizetype blanksFrom(QStringView text, qsizetype i)
{
    while (i < text.size() && isAsciiBlank(text[i].unicode()))
        ++i;
    return i;
}

// Whether a letter stands with a point after it, ignoring case: where "D." and "B." can.
bool hasLetterAndPoint(QStringView text, char letter)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i + 1] == u'.' && (text[i].unicode() | 0x20) == char16_t(letter))
            return true;
    }
    return false;
}

// Whether "cask" starts a word, with blanks after it and then what the cask patterns can
// take a number from: "n" (of "no" or "nr"), "#", or a run of letters, digits, "/", "_"
// and "-" holding a digit.
bool mayNameCask(QStringView text)
{
    // Any other character may be a letter ignoring case.
    const auto inRun = [](char16_t u) { return u >= 0x80 || isAsciiWordCharacter(QChar(u)) || u == u'/' || u == u'-'; };
    for (qsizetype i = 0; i + 4 < text.size(); ++i) {
        if ((i > 0 && isAsciiWordCharacter(text[i - 1])) || !isLetterIgnoringCase(text[i].unicode(), 'c')
            || !isLetterIgnoringCase(text[i + 1].unicode(), 'a') || !isLetterIgnoringCase(text[i + 2].unicode(), 's')
            || !isLetterIgnoringCase(text[i + 3].unicode(), 'k') || !isAsciiBlank(text[i + 4].unicode()))
            continue;
        qsizetype j = blanksFrom(text, i + 4);
        if (j >= text.size())
            return false;
        if (text[j] == u'#' || (text[j].unicode() | 0x20) == u'n')
            return true;
        for (; j < text.size() && inRun(text[j].unicode()); ++j) {
            if (isDigit(text[j]))
                return true;
        }
    }
    return false;
}

// The spirit's kind and origin words that say nothing of which product it is, in the
// order the pattern \b(?:single\s+malt|...|rye)\b tries them; a blank stands for \s+.
constexpr QLatin1StringView kWhiskyTerms[] = {"single malt"_L1, "blended malt"_L1, "blended"_L1, "single grain"_L1,
    "triple distilled"_L1, "scotch"_L1, "irish"_L1, "japanese"_L1, "american"_L1, "canadian"_L1, "welsh"_L1,
    "indian"_L1, "scottish"_L1, "highland"_L1, "islay"_L1, "speyside"_L1, "lowland"_L1, "campbeltown"_L1, "whisky"_L1,
    "whiskey"_L1, "bourbon"_L1, "rye"_L1};

// Whether a whisky term can start with the character: the first letters of the terms,
// ignoring case as the patterns do.
bool mayStartWhiskyTerm(char16_t u)
{
    static const std::uint32_t firstLetters = [] {
        std::uint32_t letters = 0;
        for (const QLatin1StringView term : kWhiskyTerms)
            letters |= 1u << (term.front().toLatin1() - 'a');
        return letters;
    }();
    const char16_t lower = u | 0x20;
    if (lower >= u'a' && lower <= u'z')
        return (firstLetters >> (lower - u'a')) & 1u;
    return (u == u'\x017F' && (firstLetters >> ('s' - 'a')) & 1u) || (u == u'\x212A' && (firstLetters >> ('k' - 'a')) & 1u);
}

// How much of the text from `from` the term takes, ending at a word boundary; none
// when it does not stand there.
qsizetype termLengthAt(QStringView text, qsizetype from, QLatin1StringView term)
{
    qsizetype i = from;
    for (const char c : term) {
        if (c == ' ') {
            if (i >= text.size() || !isAsciiBlank(text[i].unicode()))
                return 0;
            while (i < text.size() && isAsciiBlank(text[i].unicode()))
                ++i;
        } else {
            if (i >= text.size() || !isLetterIgnoringCase(text[i].unicode(), c))
                return 0;
            ++i;
        }
    }
    if (i < text.size() && isAsciiWordCharacter(text[i]))
        return 0;
    return i - from;
}

// Each whisky term standing as whole words blanked, as a global replace of the pattern
// by " " would: a plain scan, as the name is read once for it.
void blankWhiskyTerms(QString& name)
{
    // Read through a view: indexing the text itself would check at every character
    // whether it must be copied before a write.
    const QStringView text(name);
    QString out;
    qsizetype from = 0;
    for (qsizetype p = 0; p < text.size(); ++p) {
        // A boundary before: a word character on one side only (the long s is none).
        if (isAsciiWordCharacter(text[p]) == (p > 0 && isAsciiWordCharacter(text[p - 1])))
            continue;
        if (!mayStartWhiskyTerm(text[p].unicode()))
            continue;
        for (const QLatin1StringView term : kWhiskyTerms) {
            if (const qsizetype length = termLengthAt(text, p, term)) {
                if (out.isNull())
                    out.reserve(text.size());
                out += text.mid(from, p - from);
                out += u' ';
                from = p + length;
                p = from - 1;
                break;
            }
        }
    }
    if (out.isNull())
        return;
    out += text.mid(from);
    name = std::move(out);
}

} // namespace

ProductNameParser::ProductNameParser(MappingConfig config)
    : config_(std::move(config)),
      compoundTwenty_(compiled(u"\\btwenty[\\s\\-](one|two|three|four|five|six|seven|eight|nine)\\b"_s, kIgnoringCase)),
      numberWord_(compiled(u"\\b(one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|"
                           "fifteen|sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty)\\b"_s,
          kIgnoringCase)),
      // "ltr", "litre(s)" and "liter(s)" are litres too.
      size_(compiled(u"\\b(\\d+(?:\\.\\d+)?)\\s*(cl|ml|l(?:itres?|iters?|tr)?)\\b"_s, kIgnoringCase)),
      yearRange_(compiled(u"\\b(19\\d{2}|20[0-2]\\d)\\s*[-\\x{2013}/]\\s*(19\\d{2}|20[0-2]\\d)\\b"_s, kCaseSensitive)),
      distilledYear_(compiled(
          u"\\b(?:distilled\\s+|distillation\\s+year\\s*:?\\s*)(\\d{4})\\b|\\bD\\.\\s*(\\d{4})\\b"_s, kIgnoringCase)),
      vintageBefore_(compiled(u"\\bvintage\\s+(\\d{4})\\b"_s, kIgnoringCase)),
      vintageAfter_(compiled(u"\\b(\\d{4})\\s+vintage\\b"_s, kIgnoringCase)),
      bottledYear_(compiled(
          u"\\b(?:bottled\\s+|bottling\\s+year\\s*:?\\s*)(\\d{4})\\b|\\bB\\.\\s*(\\d{4})\\b"_s, kIgnoringCase)),
      loneYear_(compiled(u"\\b(19[0-9]{2}|20[0-2][0-9])\\b"_s, kCaseSensitive)),
      allYearTokens_(compiled(u"\\b(?:distilled|bottled|vintage)\\s+\\d{4}\\b|\\b[DB]\\.\\s*\\d{4}\\b|"
                              "\\b(?:19|20)\\d{2}\\s*[-\\x{2013}/]\\s*(?:19|20)\\d{2}\\b|"
                              "\\b(?:19[0-9]{2}|20[0-2][0-9])\\s+vintage\\b|\\bvintage\\s+(?:19[0-9]{2}|20[0-2][0-9])\\b|"
                              "\\b(?:19[0-9]{2}|20[0-2][0-9])\\b"_s,
          kIgnoringCase)),
      explicitCask_(compiled(u"\\bcask\\s+(?:no\\.?\\s*|no\\b\\s*|#\\s*|nr\\.?\\s*)([A-Za-z0-9][A-Za-z0-9/_-]{0,29})\\b|"
                             "\\bcask\\s+((?=[A-Za-z0-9/_-]*\\d)[A-Za-z0-9][A-Za-z0-9/_-]{0,29})\\b"_s,
          kIgnoringCase)),
      hashCask_(compiled(u"#([0-9]{2,8})\\b"_s, kCaseSensitive)),
      allCaskTokens_(compiled(u"\\bcask\\s+(?:no\\.?\\s*|no\\b\\s*|#\\s*|nr\\.?\\s*)[A-Za-z0-9][A-Za-z0-9/_-]{0,29}\\b|"
                              "\\bcask\\s+(?=[A-Za-z0-9/_-]*\\d)[A-Za-z0-9][A-Za-z0-9/_-]{0,29}\\b|#[0-9]{2,8}\\b"_s,
          kIgnoringCase))
{
    // Longest first; among heads of one length, the order they are listed in, which
    // for the aliases is the canonicals' key order, so a reload never changes a result.
    const auto add = [](Heads& heads, const QString& raw, const QString& found, bool cutRaw) {
        const QString lowered = raw.toLower();
        if (lowered.trimmed().isEmpty())
            return;
        heads.byFirst[lowered.front()].append({lowered, cutRaw ? raw.size() : lowered.size(), found});
        heads.longest = std::max(heads.longest, lowered.size());
    };
    const auto longestFirst = [](Heads& heads) {
        for (QList<Head>& list : heads.byFirst)
            std::stable_sort(list.begin(), list.end(),
                [](const Head& a, const Head& b) { return a.lowered.size() > b.lowered.size(); });
    };
    for (const QString& bottler : std::as_const(config_.independentBottlers))
        add(bottlers_, bottler, bottler, true);
    longestFirst(bottlers_);
    for (auto it = config_.distilleryAliases.cbegin(); it != config_.distilleryAliases.cend(); ++it) {
        add(distilleries_, it.key(), it.key(), false);
        for (const QString& alias : it.value())
            add(distilleries_, alias, it.key(), false);
    }
    for (const QString& name : std::as_const(config_.knownDistilleries)) {
        if (!config_.distilleryAliases.contains(name))
            add(distilleries_, name, name, false);
    }
    longestFirst(distilleries_);
}

QString ProductNameParser::canonicaliseNumbers(QString name) const
{
    // Both patterns match whole words only: without a number word, neither matches.
    if (!anyWord(name, isNumberWord))
        return name;
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return asciiNumberWordsAsDigits(name);
    if (name.contains(u"twenty", Qt::CaseInsensitive)) {
        name = replaced(name, compoundTwenty_, [](const QRegularExpressionMatch& match) {
            return u'2' + numberWords().value(match.captured(1).toLower());
        });
    }
    return replaced(
        name, numberWord_, [](const QRegularExpressionMatch& match) { return numberWords().value(match.captured(1).toLower()); });
}

const ProductNameParser::Head* ProductNameParser::headOf(const Heads& heads, const QString& name)
{
    // Enough of the name for the longest head and the character after it.
    const QStringView start = QStringView(name).left(heads.longest + 1);
    if (std::all_of(start.begin(), start.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return asciiHeadOf(heads, start);
    const QString lowered = lowerCased(start);
    if (lowered.isEmpty())
        return nullptr;
    const auto found = heads.byFirst.constFind(lowered.front());
    if (found == heads.byFirst.cend())
        return nullptr;
    for (const Head& head : *found) {
        if (!lowered.startsWith(head.lowered))
            continue;
        if (lowered.size() == head.lowered.size() || !isAsciiWordCharacter(lowered.at(head.lowered.size())))
            return &head;
    }
    return nullptr;
}

const ProductNameParser::Head* ProductNameParser::asciiHeadOf(const Heads& heads, QStringView start)
{
    // As headOf, comparing in place: an ASCII text lowers one character at a time.
    const auto lower = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    };
    if (start.isEmpty())
        return nullptr;
    const auto found = heads.byFirst.constFind(QChar(lower(start.front())));
    if (found == heads.byFirst.cend())
        return nullptr;
    for (const Head& head : *found) {
        const qsizetype length = head.lowered.size();
        if (length > start.size())
            continue;
        qsizetype k = 0;
        while (k < length && lower(start[k]) == head.lowered[k].unicode())
            ++k;
        if (k < length)
            continue;
        if (length == start.size() || !isAsciiWordCharacter(start[length]))
            return &head;
    }
    return nullptr;
}

QString ProductNameParser::cutHead(const QString& name, qsizetype length) const
{
    // One run of the leading separators: blanks, "-", the en dash, ",", ":" and "|".
    QStringView rest = QStringView(name).mid(length);
    qsizetype leading = 0;
    while (leading < rest.size()) {
        const char16_t u = rest[leading].unicode();
        if (!isAsciiBlank(u) && u != u'-' && u != u'\x2013' && u != u',' && u != u':' && u != u'|')
            break;
        ++leading;
    }
    return rest.mid(leading).trimmed().toString();
}

const ProductNameParser::Substitutions& ProductNameParser::substitutionsFor(const QString& supplierId)
{
    auto found = substitutions_.find(supplierId);
    if (found != substitutions_.end())
        return *found;
    Substitutions steps;
    const NameSubstitutions entries = config_.substitutionsOf(supplierId);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // An empty text to replace would stand at every word boundary.
        if (it.key().isEmpty())
            continue;
        steps.append({compiled(u"\\b"_s + QRegularExpression::escape(it.key()) + u"\\b"_s, kIgnoringCase), it.value()});
    }
    return *substitutions_.insert(supplierId, std::move(steps));
}

void ProductNameParser::takeHeads(QString& name, ParsedProductName& parsed) const
{
    if (const Head* bottler = headOf(bottlers_, name)) {
        parsed.bottler = bottler->found;
        name = cutHead(name, bottler->cut);
    }
    if (const Head* distillery = headOf(distilleries_, name)) {
        parsed.distillery = distillery->found;
        name = cutHead(name, distillery->cut);
    }
}

std::optional<int> ProductNameParser::sizeIn(const QString& text) const
{
    if (!mayHoldSize(text))
        return std::nullopt;
    return sizeOf(size_.match(text));
}

std::optional<int> ProductNameParser::sizeOf(const QRegularExpressionMatch& match)
{
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<double> amount = decimalOf(match.capturedView(1));
    if (!amount)
        return std::nullopt;
    const QString unit = match.captured(2).toLower();
    const double factor = unit == u"cl" ? 10 : unit == u"ml" ? 1 : 1000;
    return int(std::lround(*amount * factor));
}

std::optional<int> ProductNameParser::takeSize(QString& name) const
{
    if (!mayHoldSize(name))
        return std::nullopt;
    const QRegularExpressionMatch first = blankAll(name, size_);
    return sizeOf(first);
}

void ProductNameParser::blankSizes(QString& name) const
{
    if (mayHoldSize(name))
        blankAll(name, size_);
}

std::optional<int> ProductNameParser::takeAge(QString& name) const
{
    if (!hasDigit(name))
        return std::nullopt;
    return takeSpiritAge(name);
}

void ProductNameParser::takeYears(QString& name, ParsedProductName& parsed) const
{
    if (!hasFourDigits(name))
        return;
    // Each pattern runs only where its words or signs stand in the name.
    const auto yearIf = [&name](bool may, const Pattern& pattern) { return may ? yearOf(pattern, name) : std::nullopt; };
    const QRegularExpressionMatch range = name.contains(u'-') || name.contains(u'/') || name.contains(u'\x2013')
        ? yearRange_.match(name)
        : QRegularExpressionMatch();
    if (range.hasMatch()) {
        parsed.vintageYear = wholeOf(range.captured(1));
        parsed.bottledYear = wholeOf(range.captured(2));
    } else {
        const bool vintage = containsIgnoringCase(name, "vintage"_L1);
        parsed.vintageYear
            = yearIf(containsIgnoringCase(name, "distill"_L1) || hasLetterAndPoint(name, 'd'), distilledYear_);
        if (!parsed.vintageYear)
            parsed.vintageYear = yearIf(vintage, vintageBefore_);
        if (!parsed.vintageYear)
            parsed.vintageYear = yearIf(vintage, vintageAfter_);
        parsed.bottledYear = yearIf(containsIgnoringCase(name, "bottl"_L1) || hasLetterAndPoint(name, 'b'), bottledYear_);
        if (!parsed.vintageYear && !parsed.bottledYear)
            parsed.vintageYear = yearOf(loneYear_, name);
    }
    blankAll(name, allYearTokens_);
}

void ProductNameParser::takeCask(QString& name, ParsedProductName& parsed) const
{
    // Without "cask" before a number's start nor "#", no cask pattern matches.
    const bool hash = name.contains(u'#');
    const bool named = mayNameCask(name);
    if (!hash && !named)
        return;
    const QRegularExpressionMatch explicitCask = named ? explicitCask_.match(name) : QRegularExpressionMatch();
    if (explicitCask.hasMatch()) {
        parsed.caskNumber = firstGroup(explicitCask);
    } else if (hash) {
        const QRegularExpressionMatch hashCask = hashCask_.match(name);
        if (hashCask.hasMatch())
            parsed.caskNumber = hashCask.captured(1);
    }
    blankAll(name, allCaskTokens_);
}

void ProductNameParser::takeAgeYearsCask(QString& name, ParsedProductName& parsed) const
{
    parsed.ageYears = takeAge(name);
    takeYears(name, parsed);
    takeCask(name, parsed);
}

QString ProductNameParser::normalise(const QString& name)
{
    // In one pass: apostrophes go, and every run of separators and blanks becomes one
    // blank, as replacing the separators' runs by a blank and then the blanks' runs
    // would. Written in place: the text never grows.
    QString out(name.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* to = begin;
    bool blank = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'\'')
            continue;
        if (isSeparator(u) || isAsciiBlank(u)) {
            blank = true;
            continue;
        }
        if (blank && to != begin)
            *to++ = u' ';
        blank = false;
        *to++ = u;
    }
    out.truncate(to - begin);
    return out.trimmed();
}

void ProductNameParser::resolveFallback(ParsedProductName& parsed) const
{
    if (parsed.distillery)
        return;
    parsed.distillery = config_.resolveDistillery(parsed.normalisedName);
    if (!parsed.distillery && !parsed.normalisedName.isEmpty())
        parsed.distillery = parsed.normalisedName;
}

ParsedProductName ProductNameParser::fromSupplierProduct(const SupplierProduct& row)
{
    ParsedProductName parsed;
    QString name = canonicaliseNumbers(row.supplierName.trimmed());
    for (const auto& [pattern, to] : substitutionsFor(row.supplierId))
        name = replaced(name, pattern, [&to](const QRegularExpressionMatch&) { return to; });
    const auto prefixes = config_.supplierPrefixes.constFind(row.supplierId);
    if (prefixes != config_.supplierPrefixes.cend()) {
        const QString lowered = name.toLower();
        for (const QString& prefix : *prefixes) {
            const QString trimmed = prefix.trimmed();
            if (!trimmed.isEmpty() && lowered.startsWith(trimmed.toLower())) {
                name = cutHead(name, trimmed.size());
                break;
            }
        }
    }
    takeHeads(name, parsed);
    if (row.unitSize && !row.unitSize->isEmpty()) {
        parsed.sizeMl = sizeIn(*row.unitSize);
        blankSizes(name);
    } else {
        parsed.sizeMl = takeSize(name);
    }
    const std::optional<double> named = takeSpiritStrength(name, !row.abv);
    parsed.abv = row.abv ? row.abv : named;
    takeAgeYearsCask(name, parsed);
    parsed.normalisedName = normalise(std::move(name));
    resolveFallback(parsed);
    return parsed;
}

ParsedProductName ProductNameParser::fromShopifyTitle(const QString& title, const QString& variantTitle)
{
    ParsedProductName parsed;
    QString name = canonicaliseNumbers(title.trimmed());
    takeHeads(name, parsed);
    parsed.sizeMl = takeSize(name);
    if (!parsed.sizeMl && !variantTitle.isEmpty())
        parsed.sizeMl = sizeIn(variantTitle);
    parsed.abv = takeSpiritStrength(name, true);
    takeAgeYearsCask(name, parsed);
    blankWhiskyTerms(name);
    parsed.normalisedName = normalise(std::move(name));
    resolveFallback(parsed);
    return parsed;
}

ParsedProductName fromSupplierProduct(const SupplierProduct& row, const MappingConfig& config)
{
    return ProductNameParser(config).fromSupplierProduct(row);
}

ParsedProductName fromShopifyTitle(const QString& title, const MappingConfig& config, const QString& variantTitle)
{
    return ProductNameParser(config).fromShopifyTitle(title, variantTitle);
}

} // namespace ravelin
