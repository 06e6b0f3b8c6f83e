/*
 * Scans texts line by line for UK VAT numbers and AWRS references, and tells how a found one
 * compares with the one already held. A line must first show enough digits, then match a loose
 * pattern; the matched text is normalised and only then checked, so results hold the normalised
 * form beside the trimmed line they came from. Because lines are read singly, a reference broken
 * across two of them is not found. Scanning and comparing use the same normalisers, so spacing
 * does not make two references differ.
 */
#include "utils/suppliers/reference_scanners.h"

#include "utils/suppliers/awrs_reference.h"

#include <QRegularExpression>
#include <QSet>

#include <array>

namespace ravelin {

namespace {

// Needs a VAT label before the digits, so a bare nine-digit number is not picked up. "V.A.T. Reg.
// No: GB 123 4567 82" matches, and group 1 holds only the nine or twelve digits with their
// separators. The static is compiled on the first call and reused.
const QRegularExpression& vatInText()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\b(?:V\.?\s?A\.?\s?T\.?|VAT)\s*(?:reg(?:istration|istered)?\.?\s*)?(?:(?:no|nr|num(?:ber)?|#)\.?\s*)?)"
                       R"([:.\-]?\s*(?:GB\s*)?((?:\d[\s\-]?){9}(?:(?:\d[\s\-]?){3})?))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Needs no label, as the letters mark the reference themselves. The middle part takes five to nine
// characters because five zeros may be spaced out: "0 0 0 0 0" is nine.
const QRegularExpression& urnInText()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(X[\s\-]?[A-Z][\s\-]?A[\s\-]?W[\s\-]?(?:[0\s\-]{5,9})[\s\-]?(?:\d[\s\-]?){6})"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Knows lower-case letters only, so the text must be lowered before its characters are tested
// here.
bool isLowerWordCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Whether the text before a match names the buyer: the last occurrence of a buyer's
// label standing as a whole word.
bool isCustomerLabelled(QStringView before)
{
    // "your" and "yours" are both listed because of the whole-word test: in "yours" the label
    // "your" is followed by "s" and does not count.
    static const std::array<QString, 16> labels = {QStringLiteral("customer"), QStringLiteral("client"),
        QStringLiteral("buyer"), QStringLiteral("purchaser"), QStringLiteral("your"), QStringLiteral("yours"),
        QStringLiteral("delivery"), QStringLiteral("deliver to"), QStringLiteral("invoice to"), QStringLiteral("bill to"),
        QStringLiteral("billed to"), QStringLiteral("sold to"), QStringLiteral("ship to"), QStringLiteral("shipped to"),
        QStringLiteral("consignee"), QStringLiteral("account")};
    const QString lower = before.toString().toLower();
    for (const QString& label : labels) {
        const qsizetype at = lower.lastIndexOf(label);
        if (at < 0)
            continue;
        const qsizetype end = at + label.size();
        // A label at either edge of the text is treated as if a blank stood beside it, which also
        // keeps the index within the string.
        const QChar previous = at == 0 ? QLatin1Char(' ') : lower.at(at - 1);
        const QChar next = end == lower.size() ? QLatin1Char(' ') : lower.at(end);
        if (!isLowerWordCharacter(previous) && !isLowerWordCharacter(next))
            return true;
    }
    return false;
}

// Whether the line holds a run of at least that many digits (0-9, as the patterns' \d
// reads them), each after the last or one blank or dash after it, as a reference's
// digits stand: a line without one cannot hold a reference, so the pattern is not run
// on it, as on most of an invoice's lines.
bool holdsDigitRun(QStringView line, int atLeast)
{
    int run = 0;
    bool afterSeparator = false;
    for (const QChar c : line) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (++run == atLeast)
                return true;
            afterSeparator = false;
        } else if (run > 0 && !afterSeparator && (c.isSpace() || c == QLatin1Char('-'))) {
            // One separator keeps the count, a second in a row resets it: "12 34" reaches four,
            // while "12", two blanks and "34" reaches only two.
            afterSeparator = true;
        } else {
            run = 0;
            afterSeparator = false;
        }
    }
    return false;
}

// Digits a VAT number and an AWRS reference hold at the least.
constexpr int kVatDigits = 9;
// Counts only the six closing digits. The pattern lets several blanks or dashes stand together
// among the zeros before them, so those need not belong to the same run.
constexpr int kUrnDigits = 6;

int digit(QChar c)
{
    return c.unicode() - '0';
}

} // namespace

// Keeps nothing but the digits 0-9, so "gb 123 4567-82" becomes "123456782" and text without
// digits becomes an empty string. Normalising a result again changes nothing.
QString normaliseVatNumber(const QString& text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text.toUpper()) {
        if (!c.isSpace() && c != QLatin1Char('-') && c != QLatin1Char('.'))
            compact += c;
    }
    if (compact.startsWith(QLatin1String("GB")))
        compact.remove(0, 2);
    QString digits;
    digits.reserve(compact.size());
    for (const QChar c : compact) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

// The first seven digits are weighted 8 down to 2 and the last two of the nine are added as one
// number; the sum, or the sum plus 55, must divide by 97. For 1234567 the weighted part is 112, so
// 123456782 passes with 194 and 123456727 with 139 + 55 = 194. In a twelve-digit number the last
// three digits take no part.
bool isValidUkVatNumber(const QString& text)
{
    const QString digits = normaliseVatNumber(text);
    if (digits.size() != 9 && digits.size() != 12)
        return false;
    int sum = 0;
    bool allZero = true;
    for (int i = 0; i < 9; ++i)
        allZero = allZero && digits.at(i) == QLatin1Char('0');
    // Nine zeros sum to 0, which divides by 97, so they have to be refused before the checksum.
    if (allZero)
        return false;
    for (int i = 0; i < 7; ++i)
        sum += (8 - i) * digit(digits.at(i));
    sum += 10 * digit(digits.at(7)) + digit(digits.at(8));
    return sum % 97 == 0 || (sum + 55) % 97 == 0;
}

QList<FoundVatNumber> findAllVatNumbers(const QStringList& texts, const std::optional<QString>& ownVatNumber)
{
    // An empty result means there is no own number to leave out.
    const QString own = ownVatNumber && !ownVatNumber->isEmpty() ? normaliseVatNumber(*ownVatNumber) : QString();
    QList<FoundVatNumber> found;
    QSet<QString> seen;
    for (const QString& text : texts) {
        for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
            if (!holdsDigitRun(line, kVatDigits))
                continue;
            QRegularExpressionMatchIterator matches = vatInText().globalMatch(line);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                // Only the part of the line before this match is searched, so a buyer's label
                // further right does not rule the number out.
                if (isCustomerLabelled(line.first(match.capturedStart())))
                    continue;
                const QString number = normaliseVatNumber(match.captured(1));
                if ((!own.isEmpty() && number == own) || !isValidUkVatNumber(number) || seen.contains(number))
                    continue;
                // Marked only after passing every test, so a number skipped under a buyer's label
                // can still be found elsewhere. Repeats keep the line of their first accepted
                // occurrence.
                seen.insert(number);
                found.append({number, line.trimmed().toString()});
            }
        }
    }
    return found;
}

std::optional<FoundVatNumber> findVatNumber(const QStringList& texts, const std::optional<QString>& ownVatNumber)
{
    const QList<FoundVatNumber> all = findAllVatNumbers(texts, ownVatNumber);
    return all.isEmpty() ? std::nullopt : std::optional<FoundVatNumber>(all.first());
}

// Returns the first candidate in text and line order that passes the format check; one that fails
// does not end the search.
std::optional<FoundUrn> findAwrsUrn(const QStringList& texts)
{
    for (const QString& text : texts) {
        for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
            if (!holdsDigitRun(line, kUrnDigits))
                continue;
            QRegularExpressionMatchIterator matches = urnInText().globalMatch(line);
            while (matches.hasNext()) {
                const QString candidate = normaliseAwrsUrn(matches.next().captured(0));
                if (isValidAwrsUrnFormat(candidate))
                    return FoundUrn{candidate, line.trimmed().toString()};
            }
        }
    }
    return std::nullopt;
}

namespace {

// The four outcomes of comparing a found reference with the one held, both normalised.
template <typename Action>
Action scanAction(const std::optional<QString>& found, const std::optional<QString>& held, QString (*normalise)(const QString&))
{
    if (!found || found->isEmpty())
        return Action::none;
    // A held value of blanks alone counts as none, so the found one is offered instead of being
    // reported as a conflict.
    if (!held || held->trimmed().isEmpty())
        return Action::offerToSave;
    return normalise(*found) == normalise(*held) ? Action::alreadyMatches : Action::conflict;
}

} // namespace

// With "123456782" found and "GB 123 4567 82" held, both normalise to the same digits and the
// outcome is alreadyMatches.
VatScanAction vatScanAction(const std::optional<QString>& found, const std::optional<QString>& held)
{
    return scanAction<VatScanAction>(found, held, normaliseVatNumber);
}

UrnScanAction urnScanAction(const std::optional<QString>& found, const std::optional<QString>& held)
{
    return scanAction<UrnScanAction>(found, held, normaliseAwrsUrn);
}

} // namespace ravelin
