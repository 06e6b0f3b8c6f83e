/*
 * Feeds damaged statement files and random balances to the statement code and checks rules that
 * hold for whatever comes in, not exact results. Each test hands its body to onEveryCore with a
 * count and a fixed seed, tallies breaches in atomic counters and expects them to be zero at the
 * end. The two tests on files share the sample exports and soundStatement(); the third builds its
 * own totals, coverages and lines.
 */
#include "fuzz/mutations.h"
#include "platform/error.h"
#include "utils/export_service/csv_text.h"
#include "utils/payables/bank_balance_anchor.h"
#include "utils/payables/bank_csv_parser.h"
#include "utils/payables/statement_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace ravelin;
using ravelin::test::mutated;
using ravelin::test::onEveryCore;

namespace {

// The rows differ on purpose: three ways to write a date, a quoted amount with a thousands comma,
// doubled quotes, a pound sign, an apostrophe before a minus, bytes outside ASCII, a plus sign and
// empty cells. Mutations thus start from many paths through the parser.
const QByteArray kLloydsExport =
    "Transaction Date,Transaction Type,Sort Code,Account Number,Transaction Description,Debit Amount,Credit Amount,"
    "Balance\r\n"
    "12/03/2024,DEB,'30-99-50,12345678,CARD PAYMENT TO POST OFFICE,12.50,,934.20\r\n"
    "11/03/2024,FPI,'30-99-50,12345678,SHOPIFY PAYMENTS,,\"1,200.00\",946.70\r\n"
    "5 Mar 2024,DD,'30-99-50,12345678,\"BRITISH GAS, \"\"ENERGY\"\"\",£253.30,,'-253.30\r\n"
    "2024-03-01,BGC,,,\xc2\xa0\xef\xbb\xbfREFUND ,,+7,\r\n";

// Holds tags without closing tags, one transaction in upper case and one in lower case, and
// escaped characters. The second transaction has DTAVAIL in place of DTPOSTED and no FITID. BALAMT
// stands under both AVAILBAL and LEDGERBAL, so a reader has to tell the two balances apart.
const QByteArray kOfxFile = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX><BANKMSGSRSV1><STMTRS>"
                            "<BANKTRANLIST>\r\n<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240305120000[0:GMT]<TRNAMT>-12.50"
                            "<FITID>1<NAME>M&amp;S &lt;X&gt;<MEMO>TESCO</STMTTRN>\r\n"
                            "<stmttrn><dtavail>20240306<trnamt>+3<memo>Interest</stmttrn>\r\n"
                            "</BANKTRANLIST><AVAILBAL><BALAMT>1500.00</AVAILBAL><LEDGERBAL><BALAMT>934.20"
                            "</LEDGERBAL><LEDAMT>1</STMTRS></BANKMSGSRSV1></OFX>\r\n";

// A missing balance is fine; only infinity or not-a-number breaks the rule.
bool finiteOrNone(std::optional<double> value)
{
    return !value || std::isfinite(*value);
}

// Every line the readers give is whole: a real date, a finite amount in whole pence, a
// new id; every balance finite.
bool soundStatement(const ParsedStatementResult& result)
{
    for (const BankTransaction& line : result.transactions) {
        if (!line.date.isValid() || line.id.isEmpty() || !std::isfinite(line.amount) || !finiteOrNone(line.balance))
            return false;
        // Compared with a tolerance because pence are rarely exact in binary: 0.29 * 100 gives
        // 28.999999999999996 and passes, while 12.505 is half a penny off and fails.
        if (std::abs(line.amount * 100 - std::round(line.amount * 100)) > 1e-6)
            return false;
    }
    for (const SkippedStatementLine& skipped : result.skipped) {
        if (skipped.reason.isEmpty() || skipped.line < 1)
            return false;
    }
    return finiteOrNone(result.openingBalance) && finiteOrNone(result.closingBalance);
}

// Mutated statements: each CSV, with its guessed mapping and with a mapping of random
// headers, and each OFX file reads into sound lines, never failing.
TEST(BankStatementReaders, MutatedStatementFilesReadIntoSoundLines)
{
    // Wrong results and exceptions are counted apart, so a failing run shows which of the two
    // happened.
    std::atomic<int> unsound{0};
    std::atomic<int> failed{0};
    onEveryCore(100'000, 20261231u, [&](std::mt19937& random) {
        try {
            // A mutation can leave a quote open. The other quote mode throws on that, which would
            // count as a failure here.
            const QList<QStringList> rows = csvToRows(decodeOutsideText(mutated(kLloydsExport, random)), UnclosedQuote::readAsText);
            // Mutation can leave no rows at all; first() and the modulo by headers.size() below
            // both need at least one.
            if (!rows.isEmpty() && !rows.first().isEmpty()) {
                const QStringList headers = rows.first();
                const QList<QStringList> data = rows.mid(1);
                CsvColumnMapping mapping = autoDetectColumns(headers);
                if (!soundStatement(parseRowsWithMapping(headers, mapping, data)))
                    ++unsound;
                // Gives no column about one time in three, otherwise a random header, so several
                // roles can fall on the same column.
                const auto any = [&]() -> std::optional<QString> {
                    return random() % 3 == 0 ? std::nullopt : std::optional<QString>(headers[qsizetype(random() % headers.size())]);
                };
                // Only the amount and balance settings are shuffled; the rest of the mapping stays
                // as autoDetectColumns() gave it.
                mapping.useSeparateDebCred = random() % 2;
                mapping.amountColumn = any();
                mapping.debitColumn = any();
                mapping.creditColumn = any();
                mapping.balanceColumn = any();
                if (!soundStatement(parseRowsWithMapping(headers, mapping, data)))
                    ++unsound;
            }
            if (!soundStatement(parseOfxContent(decodeOutsideText(mutated(kOfxFile, random)))))
                ++unsound;
        } catch (...) {
            ++failed;
        }
    });
    EXPECT_EQ(unsound.load(), 0);
    EXPECT_EQ(failed.load(), 0);
}

// Mutated files as the import sheet reads them: rows or lines to show, or one of the
// messages that say why not, never another failure.
TEST(BankStatementReaders, MutatedFilesReadIntoRowsOrSayWhy)
{
    std::atomic<int> unsound{0};
    std::atomic<int> failed{0};
    onEveryCore(50'000, 20270102u, [&](std::mt19937& random) {
        const bool ofx = random() % 2 == 0;
        try {
            const StatementFile file = statementFileOf(ofx ? QStringLiteral("s.qfx") : QStringLiteral("s.csv"),
                mutated(ofx ? kOfxFile : kLloydsExport, random));
            // Judged by the format the reader reports, not by the file name it was given. An OFX
            // file must have transactions, other files both headers and rows.
            const bool sound = file.format == BankFileFormat::ofx
                ? !file.ofx.transactions.isEmpty() && soundStatement(file.ofx)
                : !file.headers.isEmpty() && !file.rows.isEmpty();
            if (!sound || file.statementId.size() != 36)
                ++unsound;
        } catch (const Error& e) {
            // These refusals are allowed outcomes. The first two messages must match in full, the
            // third only by its beginning; any other Error counts as a failure.
            if (e.message() != kNoOfxLinesMessage && e.message() != kNoCsvRowsMessage
                && !e.message().startsWith(kReadFailedPrefix))
                ++failed;
        } catch (...) {
            ++failed;
        }
    });
    EXPECT_EQ(unsound.load(), 0);
    EXPECT_EQ(failed.load(), 0);
}

// Random statements and lines: the balances keep their rules whatever they are given.
TEST(BankStatementReaders, RandomStatementsAnchorAndSupersedeSoundly)
{
    std::atomic<int> broken{0};
    onEveryCore(50'000, 20270101u, [&](std::mt19937& random) {
        const QDate first(2025, 1, 1);
        const auto someDay = [&] { return first.addDays(int(random() % 60)).startOfDay(); };
        // Whole pence from -1000.00 to 1000.00: a draw of 0 gives -1000.00 and one of 200000 gives
        // 1000.00. The cast to int comes before the subtraction because the generator's numbers
        // are unsigned and would wrap round.
        const auto somePounds = [&] { return double(int(random() % 200001) - 100000) / 100.0; };
        QList<StatementTotals> totals;
        QList<StatementCoverage> coverages;
        for (int s = int(random() % 5); s > 0; --s) {
            // Ids differ: two statements under one id are one statement listed twice.
            const QDateTime start = someDay();
            // The end is 0 to 39 days after the start, so a period never runs backwards.
            const QDateTime end = start.addDays(int(random() % 40));
            totals.append({random() % 4 ? std::optional<double>(somePounds()) : std::nullopt, end,
                random() % 4 ? std::optional<double>(somePounds()) : std::nullopt, somePounds(), someDay()});
            coverages.append({random() % 2 == 0, end, QString::number(s), start});
        }
        QList<DatedAmount> lines;
        QDateTime date = first.startOfDay();
        for (int l = int(random() % 30); l > 0; --l) {
            // Steps of 0 to 2 days keep the lines in date order, with several on one day now and
            // then.
            date = date.addDays(int(random() % 3));
            lines.append({date, somePounds()});
        }
        if (const std::optional<BalanceAnchor> anchor = anchorBalance(totals)) {
            const QList<double> balances = runningBalancesFromAnchor(lines, *anchor);
            if (balances.size() != lines.size())
                ++broken;
            // Each balance is the one before it plus its line's amount, to the penny.
            for (qsizetype i = 1; i < balances.size(); ++i) {
                // Subtracting doubles leaves tiny remainders. Rounded to pence they become 0,
                // while a balance that is a penny off gives 1 or -1.
                if (std::llround((balances[i] - balances[i - 1] - lines[i].amount) * 100) != 0)
                    ++broken;
            }
        }
        const QMap<QString, QString> superseded = supersededStatements(coverages);
        for (auto it = superseded.cbegin(); it != superseded.cend(); ++it) {
            // No statement may supersede itself, and no two may supersede each other. For a
            // statement that is not itself superseded value() gives an empty string, which equals
            // none of the numeric ids.
            if (it.key() == it.value() || superseded.value(it.value()) == it.key())
                ++broken;
        }
    });
    EXPECT_EQ(broken.load(), 0);
}

} // namespace
