/*
 * Turns bank statement text into a ParsedStatementResult by two routes that share the money, date
 * and id helpers. For CSV, autoDetectColumns guesses a mapping from the headers,
 * parseRowsWithMapping turns a row into a transaction or a skipped note, and settleBalances then
 * derives the opening and closing balances. For OFX, parseOfxContent walks the tags once, gathers
 * a transaction block's values as views into the content and hands them to readOfxBlock at the
 * closing tag. Money is held as whole pence until it is stored as pounds. The id generator and the
 * remembered day live for one call, so calls share no state.
 */
#include "utils/payables/bank_csv_parser.h"

#include "platform/ids.h"
#include "utils/exact_decimal.h"
#include "utils/imported_money.h"
#include "utils/payables/statement_text.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <vector>

namespace ravelin {

namespace {

// The candidate header names of each field, lower case, in the order they are tried.
const QStringList kDateHeaders = {"transaction date", "date", "value date", "posting date", "trans. date"};
const QStringList kDescriptionHeaders = {
    "transaction description", "description", "details", "narrative", "memo", "merchant/description", "name"};
const QStringList kAmountHeaders = {"amount", "value", "credit/debit", "debit/credit"};
const QStringList kDebitHeaders = {"debit amount", "debit", "money out", "debits", "paid out", "withdrawal"};
const QStringList kCreditHeaders = {"credit amount", "credit", "money in", "credits", "paid in", "deposit"};
const QStringList kBalanceHeaders = {"balance", "running balance", "closing balance"};
const QStringList kReferenceHeaders = {"transaction type", "type", "reference", "ref", "category"};
const QStringList kSortCodeHeaders = {"sort code", "sortcode", "sort-code"};
const QStringList kAccountNumberHeaders = {"account number", "account no", "account no.", "acct no"};
const QStringList kMerchantHeaders = {
    "merchant name", "merchant", "payee", "vendor", "retailer", "merchant/payee", "payee name"};

// Stands in for an empty description in CSV rows; readOfxBlock leaves an OFX description empty
// instead.
const QString kNoDescription = QStringLiteral("(no description)");

// The first header, as written, that fits a candidate: candidates in order, headers in
// order for each.
std::optional<QString> headerFor(const QStringList& keys, const QStringList& headers, const QStringList& candidates)
{
    // The keys run parallel to the headers, so an index in one serves the other. A candidate must
    // equal the whole key, so "amount (gbp)" does not fit "amount". Candidate order outranks
    // column order: with "Date" before "Transaction Date", the second is chosen because
    // "transaction date" is tried first.
    for (const QString& candidate : candidates) {
        const qsizetype at = keys.indexOf(candidate);
        if (at >= 0)
            return headers[at];
    }
    return std::nullopt;
}

// The pence of a plain money text, as statements write nearly every amount: an optional
// minus sign, at most 9 digits, and a point with at most two after it; none for any
// other text, which readExactDecimal reads.
std::optional<qint64> penceOfPlainMoney(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    qsizetype at = negative ? 1 : 0;
    qint64 pence = 0;
    qsizetype wholeDigits = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at, ++wholeDigits)
        pence = pence * 10 + (text[at].unicode() - u'0');
    if (wholeDigits > 9)
        return std::nullopt;
    // Scaled before the decimals are read, so they can be added at their own weight: "-12.5" gives
    // 1200, then 5 * 10, and returns -1250; "12.05" gives 1200 + 0 + 5.
    pence *= 100;
    qsizetype decimals = 0;
    if (at < text.size() && text[at] == u'.') {
        // Stops after two decimals, so a third leaves `at` short of the end and the check below
        // passes "1.005" on to readExactDecimal.
        for (++at; at < text.size() && text[at] >= u'0' && text[at] <= u'9' && decimals < 2; ++at, ++decimals)
            pence += (text[at].unicode() - u'0') * (decimals == 0 ? 10 : 1);
    }
    // At least one digit is required on either side of the point, so "", "-" and "." are not taken
    // for zero, while ".5" is 50 and "5." is 500.
    if (at != text.size() || wholeDigits + decimals == 0)
        return std::nullopt;
    return negative ? -pence : pence;
}

// A decimal text as whole pence, with a "+" allowed before it.
std::optional<qint64> penceOfDecimal(QStringView text)
{
    // The plus is dropped only when no second sign follows; otherwise "+-5" would lose its plus
    // and read as -5.
    if (text.startsWith(u'+') && text.size() > 1 && text[1] != u'-' && text[1] != u'+')
        text = text.sliced(1);
    // Tests that there is a value, not that it is non-zero, so "0.00" returns here as 0.
    if (const std::optional<qint64> plain = penceOfPlainMoney(text))
        return plain;
    const std::optional<ExactDecimal> value = readExactDecimal(text);
    if (!value)
        return std::nullopt;
    return value->scaledTo(2);
}

// A money cell as whole pence: trimmed, one apostrophe at the start (a spreadsheet's
// mark of text) dropped, then pound signs removed; a comma is read by the rule every
// imported amount follows, so "12,50" is no amount rather than £1,250.
std::optional<qint64> penceOfCell(QStringView cell)
{
    QStringView trimmed = trimmedStatementText(cell);
    if (trimmed.startsWith(u'\''))
        trimmed = trimmed.sliced(1);
    // Tested before the pound signs are removed, so a cell with both a comma and a "£" reaches
    // imported_money::read with its "£" still in place.
    if (trimmed.contains(u',')) {
        // This branch bypasses penceOfDecimal, so the same rule for a leading plus has to be
        // repeated here.
        if (trimmed.startsWith(u'+') && trimmed.size() > 1 && trimmed[1] != u'-' && trimmed[1] != u'+')
            trimmed = trimmed.sliced(1);
        const imported_money::Reading reading = imported_money::read(trimmed);
        if (!reading.amount)
            return std::nullopt;
        return reading.amount->scaledTo(2);
    }
    if (!trimmed.contains(u'£'))
        return penceOfDecimal(trimmed);
    // A copy is made just for cells with a pound sign. Removing the sign wherever it stands lets
    // "-£12.50" become "-12.50", which reads as -1250.
    QString cleaned = trimmed.toString();
    cleaned.remove(u'£');
    return penceOfDecimal(cleaned);
}

// The last step before a figure is stored. Sums and comparisons belong before it, in pence,
// because a double cannot hold most pence fractions exactly.
double poundsOf(qint64 pence)
{
    return double(pence) / 100.0;
}

// New random version-4 ids for one file's lines, from a generator seeded once from the
// system's entropy: the system's source asked for every line costs more than the rest of
// reading it.
class LineIds {
public:
    // Advances random_, so one LineIds has to serve the whole file; a new one for a line would go
    // back to the system's source.
    QString next() { return platform::uuidV4(random_); }

private:
    // Fills a 256-bit seed from the system generator in one request; the member initialiser below
    // runs it once when the object is made.
    static QRandomGenerator seeded()
    {
        std::array<quint32, 8> seed;
        QRandomGenerator::system()->fillRange(seed.data(), qsizetype(seed.size()));
        return QRandomGenerator(seed.data(), qsizetype(seed.size()));
    }

    QRandomGenerator random_ = seeded();
};

// The day of a date text, remembering the last one read: the lines of a day follow one
// another in a statement, and making a local midnight looks up the zone.
class StatementDays {
public:
    // The cache is keyed by the text alone, not by the reader, so one instance must be used with
    // one `read` throughout: parseStatementDate for CSV rows, ofxDate for OFX blocks.
    template <typename Read>
    std::optional<QDateTime> of(QStringView text, Read read)
    {
        // held_ tells "nothing read yet" from a remembered empty text. A failed read is remembered
        // too, so a run of the same bad date is parsed once.
        if (!held_ || text != lastText_) {
            // Keeps its own copy, because the view may point into a row or content the cache does
            // not own.
            lastText_ = text.toString();
            lastDay_ = read(text);
            held_ = true;
        }
        return lastDay_;
    }

private:
    bool held_ = false;
    QString lastText_;
    std::optional<QDateTime> lastDay_;
};

// One- or two-digit field at `at`, moving past it.
std::optional<int> shortNumber(QStringView text, qsizetype& at)
{
    int value = 0;
    qsizetype digits = 0;
    // Stops at two digits without checking the range: "123/" yields 12 and leaves the "3", where
    // the following readMark fails, while a month of 25 is left for statementDayOf to refuse.
    while (digits < 2 && at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + (text[at].unicode() - u'0');
        ++at;
        ++digits;
    }
    return digits > 0 ? std::optional<int>(value) : std::nullopt;
}

// The digits of text[from, from + count) as a number; none when the text is shorter or
// any of them is not a digit.
std::optional<int> digitRun(QStringView text, qsizetype from, qsizetype count)
{
    // Checked first so that the loop never indexes past the end of the text.
    if (from + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Moves on only when all four digits are there, so the year of "05/03/24" gives none.
std::optional<int> fourDigits(QStringView text, qsizetype& at)
{
    const std::optional<int> value = digitRun(text, at, 4);
    if (value)
        at += 4;
    return value;
}

// Steps over the wanted character if it stands at `at`; otherwise the position stays and the date
// form being tried is given up.
bool readMark(QStringView text, qsizetype& at, QChar wanted)
{
    if (at >= text.size() || text[at] != wanted)
        return false;
    ++at;
    return true;
}

// Matches with case, so "5 MAR 2024" is not read. A full name fails one step later: "March"
// matches "Mar", and the caller then finds "c" where it needs a space.
std::optional<int> monthAbbreviation(QStringView text, qsizetype& at)
{
    static const std::array<QStringView, 12> kMonths = {
        u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    for (size_t m = 0; m < kMonths.size(); ++m) {
        // Slicing needs `at` to be no greater than the text's size, which holds because the caller
        // has just read the space before it; at the very end nothing matches.
        if (text.sliced(at).startsWith(kMonths[m])) {
            at += 3;
            return int(m) + 1;
        }
    }
    return std::nullopt;
}

// The common end of the date forms. Taking optionals lets callers pass a failed field straight in,
// and QDate's validity check is what refuses 31 February or month 25.
std::optional<QDateTime> statementDayOf(std::optional<int> year, std::optional<int> month, std::optional<int> day)
{
    if (!year || !month || !day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    // startOfDay gives the first moment that exists on the day, which matters in zones where a
    // clock change skips midnight.
    return date.startOfDay();
}

// Day, separator, month, separator, four-digit year ("05/03/2024", "5-3-2024").
std::optional<QDateTime> dayMonthYear(QStringView text, QChar separator)
{
    // The day comes first, so "05/03/2024" is 5 March and "03/25/2024" gives none. Text after the
    // year is not looked at.
    qsizetype at = 0;
    const std::optional<int> day = shortNumber(text, at);
    if (!day || !readMark(text, at, separator))
        return std::nullopt;
    const std::optional<int> month = shortNumber(text, at);
    if (!month || !readMark(text, at, separator))
        return std::nullopt;
    return statementDayOf(fourDigits(text, at), month, day);
}

// Year first with dashes, as in "2024-03-05"; since the day is read last and the rest ignored,
// "2024-03-05T10:00" gives the same day.
std::optional<QDateTime> yearMonthDay(QStringView text)
{
    qsizetype at = 0;
    const std::optional<int> year = fourDigits(text, at);
    if (!year || !readMark(text, at, u'-'))
        return std::nullopt;
    const std::optional<int> month = shortNumber(text, at);
    if (!month || !readMark(text, at, u'-'))
        return std::nullopt;
    return statementDayOf(year, month, shortNumber(text, at));
}

std::optional<QDateTime> dayNamedMonthYear(QStringView text)
{
    qsizetype at = 0;
    const std::optional<int> day = shortNumber(text, at);
    if (!day || !readMark(text, at, u' '))
        return std::nullopt;
    const std::optional<int> month = monthAbbreviation(text, at);
    if (!month || !readMark(text, at, u' '))
        return std::nullopt;
    return statementDayOf(fourDigits(text, at), month, day);
}

// A line read from a row, with its money in pence for the balances.
struct ReadLine {
    qint64 amount = 0;
    std::optional<qint64> balance;
};

// Opening and closing balances from the lines with a balance, in file order.
void settleBalances(ParsedStatementResult& result, const std::vector<ReadLine>& lines)
{
    // Indexes of the lines with a balance. They index result.transactions as well, so both lists
    // must hold the same rows in the same order.
    std::vector<size_t> balanced;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].balance)
            balanced.push_back(i);
    }
    if (balanced.empty())
        return;
    const size_t first = balanced.front();
    const size_t last = balanced.back();
    // With different dates the two ends decide: a first balanced line dated after the last means
    // the file runs newest first.
    bool newestFirst = result.transactions[qsizetype(first)].date > result.transactions[qsizetype(last)].date;
    if (result.transactions[qsizetype(first)].date == result.transactions[qsizetype(last)].date) {
        // One date: the order the balances chain in tells which end is the latest, each
        // balanced line to the next through the amounts of the lines between them.
        int forwards = 0;
        int backwards = 0;
        for (size_t k = 1; k < balanced.size(); ++k) {
            const ReadLine& before = lines[balanced[k - 1]];
            const ReadLine& after = lines[balanced[k]];
            qint64 between = 0;
            for (size_t i = balanced[k - 1] + 1; i < balanced[k]; ++i)
                between += lines[i].amount;
            // A forward step adds what follows the earlier balance; a backward step undoes the
            // amounts back to the older line. In pence, a line of -2000 with balance 8000 followed
            // by one of 1000 with balance 10000 chains backwards, as 8000 + 2000 = 10000, while
            // forwards would need 9000.
            forwards += *after.balance == *before.balance + between + after.amount;
            backwards += *after.balance == *before.balance - before.amount - between;
        }
        // A tie counts as oldest first. With a single balanced line both counts are 0 and both
        // ends are that line, so the direction makes no difference.
        newestFirst = backwards > forwards;
    }
    const ReadLine& earliest = lines[newestFirst ? last : first];
    const ReadLine& latest = lines[newestFirst ? first : last];
    // Takes the line's own amount back off its balance: a balance of 8000 after -2000 means the
    // statement opened at 10000. Lines without a balance that come before it are not counted in.
    result.openingBalance = poundsOf(*earliest.balance - earliest.amount);
    result.closingBalance = poundsOf(*latest.balance);
}

// A row with no cells at all counts as blank too, since all_of holds for an empty range.
bool isBlankRow(const QStringList& row)
{
    return std::all_of(row.cbegin(), row.cend(), [](const QString& cell) { return trimmedStatementText(cell).isEmpty(); });
}

// A cell as a reason shows it: at most 40 characters.
QString shownCell(QStringView text)
{
    constexpr qsizetype kMost = 40;
    // Counted in UTF-16 units; the ellipsis shows that the cell went on.
    return text.size() <= kMost ? text.toString() : text.first(kMost).toString() + u'…';
}

QString unreadableDate(QStringView text)
{
    // Filled by a single arg call, so a "%1" inside the cell itself is shown as it is and not
    // replaced.
    return QStringLiteral("the date \"%1\" cannot be read").arg(shownCell(text));
}

QString notANumber(QStringView text)
{
    return QStringLiteral("the amount \"%1\" is not a number").arg(shownCell(text));
}

} // namespace

// The mapping holds headers as written, not the lower-cased keys, because parseRowsWithMapping
// looks them up by exact text.
CsvColumnMapping autoDetectColumns(const QStringList& headers)
{
    QStringList keys;
    keys.reserve(headers.size());
    for (const QString& header : headers)
        keys.append(trimmedStatementText(header).toString().toLower());

    CsvColumnMapping mapping;
    const std::optional<QString> date = headerFor(keys, headers, kDateHeaders);
    const std::optional<QString> description = headerFor(keys, headers, kDescriptionHeaders);
    const std::optional<QString> amount = headerFor(keys, headers, kAmountHeaders);
    const std::optional<QString> debit = headerFor(keys, headers, kDebitHeaders);
    const std::optional<QString> credit = headerFor(keys, headers, kCreditHeaders);
    // Both are needed: a debit column without a credit column falls back to the amount column,
    // which may itself be missing.
    mapping.useSeparateDebCred = debit && credit;
    if (mapping.useSeparateDebCred) {
        mapping.debitColumn = debit;
        mapping.creditColumn = credit;
    } else {
        mapping.amountColumn = amount;
    }
    // The fallbacks go by position and do not check whether the column is already in use: with
    // just "Date" and "Amount", "Amount" also becomes the description. value(0) keeps an empty
    // header list from being indexed.
    mapping.dateColumn = date.value_or(headers.value(0));
    mapping.descriptionColumn = description.value_or(headers.size() > 1 ? headers[1] : headers.value(0));
    mapping.balanceColumn = headerFor(keys, headers, kBalanceHeaders);
    mapping.referenceColumn = headerFor(keys, headers, kReferenceHeaders);
    mapping.sortCodeColumn = headerFor(keys, headers, kSortCodeHeaders);
    mapping.accountNumberColumn = headerFor(keys, headers, kAccountNumberHeaders);
    mapping.merchantNameColumn = headerFor(keys, headers, kMerchantHeaders);
    return mapping;
}

// Columns are resolved to positions once, then a row is checked for date before amount, so a row
// failing on both is noted for its date. Transactions and their pence are collected side by side,
// and the balances are settled after the last row.
ParsedStatementResult parseRowsWithMapping(
    const QStringList& headers, const CsvColumnMapping& mapping, const QList<QStringList>& rows)
{
    // An unmapped column and a name the headers lack both become -1, which `cell` below treats as
    // absent.
    const auto position = [&headers](const std::optional<QString>& column) -> qsizetype {
        return column ? headers.indexOf(*column) : -1;
    };
    const qsizetype dateAt = position(mapping.dateColumn);
    const qsizetype descriptionAt = position(mapping.descriptionColumn);
    const qsizetype amountAt = position(mapping.amountColumn);
    const qsizetype debitAt = position(mapping.debitColumn);
    const qsizetype creditAt = position(mapping.creditColumn);
    const qsizetype balanceAt = position(mapping.balanceColumn);
    const qsizetype referenceAt = position(mapping.referenceColumn);
    const qsizetype merchantAt = position(mapping.merchantNameColumn);

    ParsedStatementResult result;
    result.transactions.reserve(rows.size());
    LineIds ids;
    StatementDays days;
    std::vector<ReadLine> lines;
    lines.reserve(size_t(rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        // Skipped without a note, but it still counts in r, so the numbers given for later rows
        // stay right.
        if (isBlankRow(row))
            continue;
        // Absent covers an unmapped column and a row too short to reach it. An existing but empty
        // cell is still returned, so the amount check can tell the two apart. The view points into
        // the row and is used only within this turn of the loop.
        const auto cell = [&row](qsizetype at) -> std::optional<QStringView> {
            if (at < 0 || at >= row.size())
                return std::nullopt;
            return QStringView(row[at]);
        };
        const auto skip = [&result, r](QString reason) {
            // r starts at 0 and the header is row 1, so the first data row is reported as 2.
            result.skipped.append({int(r) + 2, std::move(reason)});
        };

        const QStringView dateText = trimmedStatementText(cell(dateAt).value_or(QStringView()));
        if (dateText.isEmpty()) {
            skip(QStringLiteral("no date"));
            continue;
        }
        const std::optional<QDateTime> date = days.of(dateText, parseStatementDate);
        if (!date) {
            skip(unreadableDate(dateText));
            continue;
        }

        qint64 amount = 0;
        if (!mapping.useSeparateDebCred) {
            const std::optional<QStringView> amountText = cell(amountAt);
            if (!amountText) {
                skip(QStringLiteral("no amount"));
                continue;
            }
            const std::optional<qint64> pence = penceOfCell(*amountText);
            if (!pence) {
                skip(notANumber(trimmedStatementText(*amountText)));
                continue;
            }
            amount = *pence;
        } else {
            // A missing or unreadable cell counts as 0, so a blank debit beside a filled credit is
            // fine. The sign is dropped, since the column already tells the direction.
            const auto sideOf = [&](qsizetype at) {
                const std::optional<QStringView> text = cell(at);
                const std::optional<qint64> pence = text ? penceOfCell(*text) : std::nullopt;
                return pence ? std::abs(*pence) : 0;
            };
            const qint64 debit = sideOf(debitAt);
            const qint64 credit = sideOf(creditAt);
            // "12.50" or "-12.50" in the debit column both end as -1250. A debit of zero gives way
            // to the credit, and a row with neither above zero is left out.
            if (debit > 0) {
                amount = -debit;
            } else if (credit > 0) {
                amount = credit;
            } else {
                skip(QStringLiteral("neither a debit nor a credit"));
                continue;
            }
        }

        BankTransaction line;
        line.id = ids.next();
        line.date = *date;
        const QStringView description = trimmedStatementText(cell(descriptionAt).value_or(QStringView()));
        line.description = description.isEmpty() ? kNoDescription : description.toString();
        line.amount = poundsOf(amount);
        const std::optional<QStringView> balanceText = cell(balanceAt);
        // An unreadable balance does not cost the row: the transaction is kept without one, and
        // settleBalances passes over it as a source of balances.
        const std::optional<qint64> balance = balanceText ? penceOfCell(*balanceText) : std::nullopt;
        if (balance)
            line.balance = poundsOf(*balance);
        // Blank cells become none, not an empty string.
        const auto textOf = [&](qsizetype at) -> std::optional<QString> {
            const QStringView text = trimmedStatementText(cell(at).value_or(QStringView()));
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text.toString());
        };
        line.reference = textOf(referenceAt);
        line.merchantName = textOf(merchantAt);
        result.transactions.append(std::move(line));
        // Appended together with the transaction and nowhere else, which keeps the indexes
        // settleBalances relies on in step.
        lines.push_back({amount, balance});
    }
    settleBalances(result, lines);
    return result;
}

// The separators keep the forms apart, so trying them in turn gives no wrong match: for
// "2024-03-05" the day-first form reads "20", finds "2" instead of a dash and gives up, and
// yearMonthDay takes it. "31/02/2024" fails in the first form and in those after it.
std::optional<QDateTime> parseStatementDate(QStringView text)
{
    // "dd/MM/yyyy" and "d/M/yyyy" read alike, as do "dd MMM yyyy" and "d MMM yyyy": a
    // day or month field takes one digit or two.
    if (std::optional<QDateTime> date = dayMonthYear(text, u'/'))
        return date;
    if (std::optional<QDateTime> date = dayMonthYear(text, u'-'))
        return date;
    if (std::optional<QDateTime> date = yearMonthDay(text))
        return date;
    return dayNamedMonthYear(text);
}

namespace {

// "&amp;", "&lt;" and "&gt;" decoded in one pass, so "&amp;lt;" stays "&lt;".
QString decodedOfxText(QStringView value)
{
    if (!value.contains(u'&'))
        return value.toString();
    static const std::array<std::pair<QStringView, QChar>, 3> kEntities = {
        {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}}};
    QString decoded;
    decoded.reserve(value.size());
    // A turn moves past a whole entity or one character, and decoded output is not scanned again.
    // An "&" that starts none of the three, as in "&#39;", is copied as it stands.
    for (qsizetype i = 0; i < value.size();) {
        bool replaced = false;
        if (value[i] == u'&') {
            for (const auto& [entity, character] : kEntities) {
                if (value.sliced(i).startsWith(entity, Qt::CaseInsensitive)) {
                    decoded += character;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            decoded += value[i++];
    }
    return decoded;
}

// The tags the reader takes, as met in one pass over the file.
enum class OfxTag { none, transactionOpen, transactionClose, ledgerOpen, ledgerClose, posted, available, amount, name, memo,
    fitId, balanceAmount, ledgerAmount };

// The whole name must match, so "STMTTRNRS" is not taken for a transaction. Closing tags of value
// fields, such as "/NAME", give none and are passed over.
OfxTag ofxTagOf(QStringView name)
{
    static const std::array<std::pair<QStringView, OfxTag>, 12> kTags = {{{u"STMTTRN", OfxTag::transactionOpen},
        {u"/STMTTRN", OfxTag::transactionClose}, {u"LEDGERBAL", OfxTag::ledgerOpen}, {u"/LEDGERBAL", OfxTag::ledgerClose},
        {u"DTPOSTED", OfxTag::posted}, {u"DTAVAIL", OfxTag::available}, {u"TRNAMT", OfxTag::amount},
        {u"NAME", OfxTag::name}, {u"MEMO", OfxTag::memo}, {u"FITID", OfxTag::fitId}, {u"BALAMT", OfxTag::balanceAmount},
        {u"LEDAMT", OfxTag::ledgerAmount}}};
    for (const auto& [text, tag] : kTags) {
        if (name.size() == text.size() && name.compare(text, Qt::CaseInsensitive) == 0)
            return tag;
    }
    return OfxTag::none;
}

// An OFX date's first eight characters, yyyyMMdd, at local midnight; what follows (the
// time and zone) is ignored.
std::optional<QDateTime> ofxDate(QStringView text)
{
    // A text shorter than eight characters fails in one of the digit runs and gives none.
    return statementDayOf(digitRun(text, 0, 4), digitRun(text, 4, 2), digitRun(text, 6, 2));
}

// What one transaction block holds: the first value of each tag.
struct OfxBlock {
    // The views point into the content given to parseOfxContent, so a block must not outlive it.
    int line = 0;
    std::optional<QStringView> posted;
    std::optional<QStringView> available;
    std::optional<QStringView> amount;
    std::optional<QStringView> name;
    std::optional<QStringView> memo;
    std::optional<QStringView> fitId;
};

// Empty values do not take the slot, so after an empty NAME a later NAME can still fill it, or
// MEMO can serve as the description.
void keepFirstValue(std::optional<QStringView>& slot, QStringView value)
{
    if (!slot && !value.isEmpty())
        slot = value;
}

// Adds one transaction or one skipped note to the result. The first failing check decides the
// reason, and an id is drawn only once they have passed.
void readOfxBlock(ParsedStatementResult& result, const OfxBlock& block, LineIds& ids, StatementDays& days)
{
    const auto skip = [&](QString reason) { result.skipped.append({block.line, std::move(reason)}); };
    const std::optional<QStringView> dateText = block.posted ? block.posted : block.available;
    if (!dateText) {
        skip(QStringLiteral("no date"));
        return;
    }
    if (!block.amount) {
        skip(QStringLiteral("no amount"));
        return;
    }
    // Cutting to eight characters lets lines of one day share the remembered date:
    // "20240305093000" and "20240305171500" both ask for "20240305". The min keeps a shorter text
    // from being cut past its end.
    const std::optional<QDateTime> date = days.of(dateText->first(std::min<qsizetype>(8, dateText->size())), ofxDate);
    if (!date) {
        skip(unreadableDate(*dateText));
        return;
    }
    // Goes straight to the decimal reader: the value was trimmed when its tag was read, and the
    // pound sign and comma handling of CSV cells does not apply here.
    const std::optional<qint64> amount = penceOfDecimal(*block.amount);
    if (!amount) {
        skip(notANumber(*block.amount));
        return;
    }
    BankTransaction line;
    line.id = ids.next();
    line.date = *date;
    const std::optional<QStringView> description = block.name ? block.name : block.memo;
    line.description = description ? decodedOfxText(*description) : QString();
    line.amount = poundsOf(*amount);
    if (block.fitId)
        line.reference = decodedOfxText(*block.fitId);
    result.transactions.append(std::move(line));
}

} // namespace

// Two pieces of state give a tag its meaning: the open transaction block, and whether the position
// is inside the ledger balance. Closing balance candidates are gathered on the way and chosen at
// the end.
ParsedStatementResult parseOfxContent(QStringView content)
{
    ParsedStatementResult result;
    LineIds ids;
    StatementDays days;
    std::optional<OfxBlock> block;
    bool inLedger = false;
    std::optional<QStringView> ledgerBalance;
    std::optional<QStringView> firstBalance;
    std::optional<QStringView> firstLedgerAmount;
    int line = 1;
    qsizetype lineCountedTo = 0;
    const qsizetype size = content.size();
    const char16_t* const text = content.utf16();
    // Where the first character from `at` that `stops` stands, else the content's end.
    const auto scan = [text, size](qsizetype at, auto stops) {
        while (at < size && !stops(text[at]))
            ++at;
        return at;
    };
    const auto tagStart = [](char16_t c) { return c == u'<'; };
    for (qsizetype at = scan(0, tagStart); at < size; at = scan(at, tagStart)) {
        const qsizetype close = scan(at + 1, [](char16_t c) { return c == u'>' || c == u'<'; });
        // No ">" or "<" is left, so the text ends in an unfinished tag and there is nothing more
        // to read.
        if (close == size)
            break;
        // A "<" left unescaped in a value is no tag: the next one starts at the next "<".
        if (text[close] == u'<') {
            // `at` now stands on a "<", so the loop's scan stops there at once. In "<NAME>A <
            // B<MEMO>x" the name is "A", the lone "<" is passed over and MEMO is still read.
            at = close;
            continue;
        }
        const QStringView name = content.sliced(at + 1, close - at - 1);
        const OfxTag tag = ofxTagOf(name);
        at = close + 1;
        if (tag == OfxTag::none)
            continue;
        // The value: up to the next tag or line break, trimmed.
        const qsizetype end = scan(at, [](char16_t c) { return c == u'<' || c == u'\n' || c == u'\r'; });
        // SGML files may leave out the closing tag of a value, which is why a line break ends it
        // as well as the next "<".
        const QStringView value = trimmedStatementText(content.sliced(at, end - at));
        switch (tag) {
        case OfxTag::transactionOpen:
            if (!block) {
                // Counts just the line breaks since the last counted block, so a large file is not
                // counted again from its start for a new block.
                line += int(std::count(text + lineCountedTo, text + at, u'\n'));
                lineCountedTo = at;
                block = OfxBlock{line};
            }
            break;
        case OfxTag::transactionClose:
            if (block)
                readOfxBlock(result, *block, ids, days);
            // With no block open, the value tags that follow are ignored until the next one
            // starts.
            block.reset();
            break;
        case OfxTag::ledgerOpen:
            inLedger = true;
            break;
        case OfxTag::ledgerClose:
            inLedger = false;
            break;
        case OfxTag::balanceAmount:
            // A BALAMT inside the ledger balance fills both slots. If an available balance of
            // 50.00 comes first and a ledger balance of 40.00 later, firstBalance is 50.00 but the
            // closing balance is 40.00.
            if (inLedger)
                keepFirstValue(ledgerBalance, value);
            keepFirstValue(firstBalance, value);
            break;
        case OfxTag::ledgerAmount:
            keepFirstValue(firstLedgerAmount, value);
            break;
        default:
            if (!block)
                break;
            // Reached by the six block fields alone, and the last arm takes whatever is not named
            // before it. A tag added to OfxTag therefore needs its own case or arm, or its value
            // would land in fitId.
            keepFirstValue(tag == OfxTag::posted ? block->posted
                    : tag == OfxTag::available ? block->available
                    : tag == OfxTag::amount    ? block->amount
                    : tag == OfxTag::name      ? block->name
                    : tag == OfxTag::memo      ? block->memo
                                               : block->fitId,
                value);
            break;
        }
    }
    // Chosen by presence, not by whether it can be read: an unreadable ledger balance leaves the
    // closing balance unset and does not fall back to the next candidate.
    const std::optional<QStringView> closing = ledgerBalance ? ledgerBalance : firstBalance ? firstBalance : firstLedgerAmount;
    if (closing) {
        if (const std::optional<qint64> pence = penceOfDecimal(*closing))
            result.closingBalance = poundsOf(*pence);
    }
    return result;
}

} // namespace ravelin
