/*
 * Checks how the text of bank exports becomes dated, signed lines with an opening and a closing
 * balance. CSV text takes three steps: it is cut into a header and rows, the columns are guessed
 * from the header, and the resulting mapping steers the reading of the rows. OFX text goes through
 * a single call but gives the same result type, so the helpers here serve both. A row or block
 * that cannot be read is expected in the skipped list with a line number and a reason, while the
 * others are still returned.
 */
#include "support/bank_statement_files.h"
#include "utils/export_service/csv_text.h"
#include "utils/payables/bank_csv_parser.h"

#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Midnight in local time. Parsed dates are compared with this value, so a time of day in the
// source text must not survive into the result.
QDateTime statementDay(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth).startOfDay();
}

// A CSV file's text cut into its header and data rows.
struct StatementSheet {
    QStringList headers;
    QList<QStringList> rows;
};

// The header row is taken off the list before the rest is returned as data, so the text must have
// at least one row: takeFirst needs a list that is not empty.
StatementSheet statementSheetOf(const QString& text)
{
    QList<QStringList> rows = csvToRows(text);
    const QStringList headers = rows.takeFirst();
    return {headers, rows};
}

// Runs the whole CSV path with no help from the caller. The guess and the reading must get the
// same headers, because the mapping holds header names, not positions.
ParsedStatementResult readStatementWithGuess(const QString& text)
{
    const StatementSheet sheet = statementSheetOf(text);
    return parseRowsWithMapping(sheet.headers, autoDetectColumns(sheet.headers), sheet.rows);
}

// The dates, amounts and descriptions of the lines read.
struct ParsedLine {
    QDateTime date;
    double amount;
    QString description;
    // Compares the amount as an exact double, so a result that is off by a binary fraction fails.
    bool operator==(const ParsedLine&) const = default;
};

// Keeps the order of the result, so comparing these lists also checks that lines come out in the
// order of the file.
QList<ParsedLine> parsedLinesOf(const ParsedStatementResult& result)
{
    QList<ParsedLine> lines;
    for (const BankTransaction& line : result.transactions)
        lines.append({line.date, line.amount, line.description});
    return lines;
}

// GoogleTest finds this through the namespace of ParsedLine and uses it to show a failed
// comparison as text, so it must stay in the same namespace as the type.
void PrintTo(const ParsedLine& line, std::ostream* out)
{
    *out << line.date.toString(Qt::ISODate).toStdString() << " " << line.amount << " " << line.description.toStdString();
}

TEST(StatementColumns, TheHeadersOfEachFieldAreGuessedInTheirOrderOfTrial)
{
    // The expected mappings are filled by position: date, description, whether debit and credit
    // are separate, amount, debit, credit, balance, reference, sort code, account number,
    // merchant. Members left off the end keep their defaults, so the order of the struct's fields
    // matters to every row.
    const struct {
        const char* name;
        QStringList headers;
        CsvColumnMapping expected;
    } rows[] = {
        {"one signed amount with a balance", {"Date", "Description", "Amount", "Balance"},
            {"Date", "Description", false, "Amount", std::nullopt, std::nullopt, "Balance"}},
        {"transaction date is tried before date", {"Date", "Transaction Date", "Details"},
            {"Transaction Date", "Details"}},
        {"paid out and paid in columns", {"Posting Date", "Narrative", "Paid Out", "Paid In", "Balance"},
            {"Posting Date", "Narrative", true, std::nullopt, "Paid Out", "Paid In", "Balance"}},
        {"a debit column without a credit column is not used", {"Date", "Amount", "Debit"},
            {"Date", "Amount", false, "Amount"}},
        {"no header fits", {"Foo", "Bar"}, {"Foo", "Bar"}},
        {"a single header", {"Foo"}, {"Foo", "Foo"}},
        {"case and outer blanks are ignored, the header kept as written", {" DATE ", "Details ", "\ufeffAmount"},
            {" DATE ", "Details ", false, "\ufeffAmount"}},
        {"Lloyds business",
            {"Transaction Date", "Transaction Type", "Sort Code", "Account Number", "Transaction Description",
                "Debit Amount", "Credit Amount", "Balance"},
            {"Transaction Date", "Transaction Description", true, std::nullopt, "Debit Amount", "Credit Amount", "Balance",
                "Transaction Type", "Sort Code", "Account Number"}},
        {"Barclays", {"Number", "Date", "Account", "Amount", "Subcategory", "Memo"}, {"Date", "Memo", false, "Amount"}},
        {"a merchant column", {"Date", "Details", "Amount", "Payee Name"},
            {"Date", "Details", false, "Amount", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, "Payee Name"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The header is expected back as written, blanks and byte order mark included, because the
        // rows are later read by the exact header name.
        EXPECT_EQ(autoDetectColumns(row.headers), row.expected);
    }
    // Without an amount column every row is skipped.
    const QStringList unknown = {"Foo", "Bar"};
    EXPECT_EQ(parseRowsWithMapping(unknown, autoDetectColumns(unknown), {{"05/03/2024", "x"}, {"06/03/2024", "y"}}).skipped,
        (QList<SkippedStatementLine>{{2, "no amount"}, {3, "no amount"}}));
}

TEST(StatementRows, AmountsDatesAndDescriptionsAreReadOrTheRowIsSkippedWithItsReason)
{
    // The header has five columns while the rows below have at most three cells, so a missing
    // balance or type cell must not cause a skip. Only a missing amount does.
    const QStringList single = {"Date", "Details", "Amount", "Balance", "Type"};
    const CsvColumnMapping singleMapping = autoDetectColumns(single);
    const QStringList separate = {"Date", "Details", "Debit", "Credit"};
    const CsvColumnMapping separateMapping = autoDetectColumns(separate);
    // An amount may carry a pound sign, a leading apostrophe, a sign and commas between thousands;
    // brackets or trailing letters make it unreadable. Nine whole digits are the limit, leading
    // zeros not counted. −1.005 must give −1.01, though the nearest double lies just short of the
    // half, so rounding has to work from the written digits.
    const struct {
        const char* name;
        // Chooses the header the row is read under. With separate columns the debit is tried first
        // and comes out negative however it is signed: 20.00 and -20.00 both give −20. A zero
        // debit lets the credit through, and two zeros skip the row, whereas 0.00 in a single
        // amount column makes a line.
        bool separate;
        QStringList row;
        std::optional<double> amount; // none: skipped
        // Read only for rows that are skipped, so the others leave it out.
        const char* reason = "";
    } rows[] = {
        {"pound sign and thousands", false, {"05/03/2024", "Rent", "£1,234.56"}, 1234.56},
        {"a spreadsheet's apostrophe", false, {"05/03/2024", "Rent", "'-45.00"}, -45},
        {"a plus sign", false, {"05/03/2024", "Refund", "+12.50"}, 12.5},
        {"a minus before the pound sign", false, {"05/03/2024", "Rent", "-£20.00"}, -20},
        {"blanks around", false, {" 05/03/2024 ", "Rent", " 7.10 "}, 7.1},
        {"a comma separates thousands", false, {"05/03/2024", "Rent", "'-1,250.00"}, -1250},
        {"a decimal comma is not an amount", false, {"05/03/2024", "Rent", "12,50"}, std::nullopt,
            "the amount \"12,50\" is not a number"},
        {"a zero amount makes a line", false, {"05/03/2024", "Nothing", "0.00"}, 0},
        {"a point with no digits after it", false, {"05/03/2024", "Rent", "5."}, 5},
        {"no digits before the point", false, {"05/03/2024", "Rent", "-.5"}, -0.5},
        {"a third decimal rounds half away from zero", false, {"05/03/2024", "Rent", "-1.005"}, -1.01},
        {"leading zeros past nine digits", false, {"05/03/2024", "Rent", "0000000001.25"}, 1.25},
        {"ten whole digits are not an amount", false, {"05/03/2024", "Rent", "1000000000"}, std::nullopt,
            "the amount \"1000000000\" is not a number"},
        {"a lone minus sign", false, {"05/03/2024", "Rent", "-"}, std::nullopt, "the amount \"-\" is not a number"},
        {"brackets are not a number", false, {"05/03/2024", "Rent", "(45.00)"}, std::nullopt,
            "the amount \"(45.00)\" is not a number"},
        {"a CR suffix is not a number", false, {"05/03/2024", "Rent", "45.00CR"}, std::nullopt,
            "the amount \"45.00CR\" is not a number"},
        {"an empty amount", false, {"05/03/2024", "Rent", ""}, std::nullopt, "the amount \"\" is not a number"},
        {"a row too short for its amount", false, {"05/03/2024", "Rent"}, std::nullopt, "no amount"},
        {"no date", false, {"", "Rent", "1.00"}, std::nullopt, "no date"},
        {"a month in capitals", false, {"5 JAN 2024", "Rent", "1.00"}, std::nullopt,
            "the date \"5 JAN 2024\" cannot be read"},
        {"a day February does not have", false, {"31/02/2024", "Rent", "1.00"}, std::nullopt,
            "the date \"31/02/2024\" cannot be read"},
        {"a month-first date", false, {"01/31/2024", "Rent", "1.00"}, std::nullopt,
            "the date \"01/31/2024\" cannot be read"},
        {"a debit", true, {"05/03/2024", "Rent", "20.00", ""}, -20},
        {"a credit", true, {"05/03/2024", "Sales", "", "35.10"}, 35.1},
        {"a debit written negative", true, {"05/03/2024", "Rent", "-20.00", ""}, -20},
        {"the debit wins over a credit", true, {"05/03/2024", "Both", "5", "7"}, -5},
        {"a credit with a zero debit", true, {"05/03/2024", "Sales", "0.00", "7"}, 7},
        {"both empty", true, {"05/03/2024", "Rent", "", ""}, std::nullopt, "neither a debit nor a credit"},
        {"both zero", true, {"05/03/2024", "Rent", "0", "0.00"}, std::nullopt, "neither a debit nor a credit"},
        {"letters in both", true, {"05/03/2024", "Rent", "n/a", "-"}, std::nullopt, "neither a debit nor a credit"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ParsedStatementResult result = row.separate ? parseRowsWithMapping(separate, separateMapping, {row.row})
                                                          : parseRowsWithMapping(single, singleMapping, {row.row});
        if (row.amount) {
            // Stops the test when the count is wrong, because the next lines index the first
            // transaction.
            ASSERT_EQ(result.transactions.size(), 1);
            EXPECT_EQ(result.transactions[0].amount, *row.amount);
            // Each row that yields a line is dated 5 March 2024, including the one with blanks
            // around its date, so one expected day serves them all.
            EXPECT_EQ(result.transactions[0].date, statementDay(2024, 3, 5));
            EXPECT_TRUE(result.skipped.isEmpty());
        } else {
            EXPECT_TRUE(result.transactions.isEmpty());
            EXPECT_EQ(result.skipped, (QList<SkippedStatementLine>{{2, row.reason}}));
        }
    }
}

TEST(StatementRows, EachLineTakesItsDescriptionReferenceAndMerchantTrimmed)
{
    const QStringList headers = {"Date", "Details", "Amount", "Balance", "Ref", "Merchant"};
    // Four rows go in: a full one, one with a blank description and an unreadable balance, and two
    // blank ones, the first without cells and the second with only blanks.
    const ParsedStatementResult result = parseRowsWithMapping(headers, autoDetectColumns(headers),
        {{"05/03/2024", " Tesco Stores ", "-4.20", "95.80", " REF1 ", " Tesco "}, {"06/03/2024", " ", "1.00", "x", "", ""},
            {}, {"", " ", ""}});
    ASSERT_EQ(result.transactions.size(), 2);
    const BankTransaction& first = result.transactions[0];
    EXPECT_EQ(first.description, "Tesco Stores");
    // The optional is compared with a plain number, which also fails if no balance was read.
    EXPECT_EQ(first.balance, 95.8);
    EXPECT_EQ(first.reference, "REF1");
    EXPECT_EQ(first.merchantName, "Tesco");
    EXPECT_EQ(first.matchStatus, BankMatchStatus::unmatched);
    EXPECT_FALSE(first.matchType);
    const BankTransaction& second = result.transactions[1];
    // A blank description gets this placeholder instead of costing the line.
    EXPECT_EQ(second.description, "(no description)");
    // Tests presence, not value. The balance "x" is dropped without skipping the line, unlike an
    // unreadable amount, and empty cells count as absent.
    EXPECT_FALSE(second.balance || second.reference || second.merchantName);
    // Every line has its own new id; blank rows are left out without a note.
    EXPECT_FALSE(QUuid::fromString(first.id).isNull());
    EXPECT_NE(first.id, second.id);
    EXPECT_TRUE(result.skipped.isEmpty());
    // The balances come from the only balanced line.
    EXPECT_EQ(result.openingBalance, 100.0);
    EXPECT_EQ(result.closingBalance, 95.8);

    // A mapping naming a header that is not written exactly so finds no column.
    CsvColumnMapping loose = autoDetectColumns(headers);
    // Differs from the header only in case, which the guess would have ignored but the reading
    // does not.
    loose.amountColumn = "amount";
    EXPECT_EQ(parseRowsWithMapping(headers, loose, {{"05/03/2024", "x", "1"}}).skipped,
        (QList<SkippedStatementLine>{{2, "no amount"}}));
}

TEST(StatementRows, TheBalancesComeFromTheEarliestAndLatestBalancedLinesWhicheverWayTheFileRuns)
{
    const QStringList headers = {"Date", "Details", "Amount", "Balance"};
    const CsvColumnMapping mapping = autoDetectColumns(headers);
    // Opening is the balance of the earliest line less its amount, 100 − 50 = 50, and closing is
    // the balance of the latest line, 80. Taking the first and last rows as they stand would swap
    // the two ends.
    const QList<QStringList> newestFirst = {{"10/03/2024", "Card", "-20", "80"}, {"01/03/2024", "Pay in", "50", "100"}};
    const QList<QStringList> oldestFirst = {newestFirst[1], newestFirst[0]};
    // With one date throughout, only the balances show which way the file runs. Upwards, 200 − 10
    // − 5 reaches 185; downwards, 185 − 10 + 100 is 275, not 200, so the file is newest first. The
    // amount of a line without a balance has to be counted in that chain, or the sums would not
    // meet.
    const struct {
        const char* name;
        QList<QStringList> rows;
        // Reaches back only to the first line with a balance: 110 − 10 = 100 in the partly
        // balanced file, where the earlier amount of 5 is left out. Closing likewise stays at 80
        // despite a later line of 1.
        std::optional<double> opening;
        std::optional<double> closing;
    } rows[] = {
        {"newest first", newestFirst, 50, 80},
        {"oldest first", oldestFirst, 50, 80},
        {"only some lines balanced", {{"01/03/2024", "a", "5", ""}, {"02/03/2024", "b", "10", "110"},
                                         {"03/03/2024", "c", "-30", "80"}, {"04/03/2024", "d", "1", ""}},
            100, 80},
        {"no balances", {{"01/03/2024", "a", "5", ""}}, std::nullopt, std::nullopt},
        // One day, newest first: 200 → 190 (−10) → 185 (−5) read from the bottom up.
        {"one day, newest first", {{"05/03/2024", "c", "-5", "185"}, {"05/03/2024", "b", "-10", "190"},
                                      {"05/03/2024", "a", "100", "200"}},
            100, 185},
        {"one day, oldest first", {{"05/03/2024", "a", "100", "200"}, {"05/03/2024", "b", "-10", "190"},
                                      {"05/03/2024", "c", "-5", "185"}},
            100, 185},
        {"one day, newest first, a line between without a balance",
            {{"05/03/2024", "c", "-5", "185"}, {"05/03/2024", "b", "-10", ""}, {"05/03/2024", "a", "100", "200"}}, 100,
            185},
        {"one day, oldest first, a line between without a balance",
            {{"05/03/2024", "a", "100", "200"}, {"05/03/2024", "b", "-10", ""}, {"05/03/2024", "c", "-5", "185"}}, 100,
            185},
        {"exact pence over many lines", {{"01/03/2024", "a", "0.10", "0.10"}, {"02/03/2024", "b", "0.20", "0.30"}}, 0.0, 0.3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ParsedStatementResult result = parseRowsWithMapping(headers, mapping, row.rows);
        // Optional against optional, so a file without balances must give none at all, not zero.
        EXPECT_EQ(result.openingBalance, row.opening);
        EXPECT_EQ(result.closingBalance, row.closing);
    }
}

TEST(StatementDates, TheSixPatternsOfBankExports)
{
    // Days come before months, so 01/31/2024 is refused and not turned round. Years need four
    // digits, and month names need three letters with only the first a capital. A time after the
    // date is dropped. The day must exist: 29 February passes in 2024, a leap year, and fails in
    // 2023.
    const struct {
        const char* text;
        std::optional<QDateTime> date;
    } rows[] = {
        {"05/03/2024", statementDay(2024, 3, 5)},
        {"5/3/2024", statementDay(2024, 3, 5)},
        {"05/03/2024 14:22", statementDay(2024, 3, 5)},
        {"05-03-2024", statementDay(2024, 3, 5)},
        {"2024-03-05", statementDay(2024, 3, 5)},
        {"2024-03-05T10:11:12Z", statementDay(2024, 3, 5)},
        {"5 Mar 2024", statementDay(2024, 3, 5)},
        {"05 Jan 2024", statementDay(2024, 1, 5)},
        {"30 Sep 2024", statementDay(2024, 9, 30)},
        {"29/02/2024", statementDay(2024, 2, 29)},
        {"5 JAN 2024", std::nullopt},
        {"5 Sept 2024", std::nullopt},
        {"29/02/2023", std::nullopt},
        {"31/02/2024", std::nullopt},
        {"01/31/2024", std::nullopt},
        {"00/03/2024", std::nullopt},
        {"2024/03/05", std::nullopt},
        {"05/03/24", std::nullopt},
        {"005/03/2024", std::nullopt},
        {"5  Mar 2024", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseStatementDate(QString::fromUtf8(row.text)), row.date);
    }
}

// Statement files as the UK banks export them.
TEST(StatementFiles, TheExportsOfFiveBanksReadIntoTheirLines)
{
    {
        SCOPED_TRACE("Lloyds business, newest first");
        // Covers CRLF line ends, a comma inside quotes and separate debit and credit columns, in a
        // file that runs newest first.
        const ParsedStatementResult result = readStatementWithGuess(
            "Transaction Date,Transaction Type,Sort Code,Account Number,Transaction Description,Debit Amount,Credit Amount,"
            "Balance\r\n"
            "12/03/2024,DEB,'30-99-50,12345678,CARD PAYMENT TO POST OFFICE,12.50,,934.20\r\n"
            "11/03/2024,FPI,'30-99-50,12345678,SHOPIFY PAYMENTS,,1200.00,946.70\r\n"
            "01/03/2024,DD,'30-99-50,12345678,\"BRITISH GAS, ENERGY\",253.30,,-253.30\r\n");
        EXPECT_EQ(parsedLinesOf(result), (QList<ParsedLine>{{statementDay(2024, 3, 12), -12.5, "CARD PAYMENT TO POST OFFICE"},
                                       {statementDay(2024, 3, 11), 1200, "SHOPIFY PAYMENTS"},
                                       {statementDay(2024, 3, 1), -253.3, "BRITISH GAS, ENERGY"}}));
        EXPECT_EQ(result.transactions[0].reference, "DEB");
        // From the oldest line, the last in the file: −253.30 − (−253.30) = 0. The balance is
        // present and zero, which differs from having none.
        EXPECT_EQ(result.openingBalance, 0.0);
        EXPECT_EQ(result.closingBalance, 934.2);
    }
    {
        SCOPED_TRACE("NatWest");
        const ParsedStatementResult result = readStatementWithGuess(QString::fromUtf8(test::kNatWestStatementFile));
        // The apostrophe at the front of a description is kept, although one in front of an amount
        // is ignored.
        EXPECT_EQ(parsedLinesOf(result), (QList<ParsedLine>{{statementDay(2024, 3, 1), 1500, "'KESTREL SPIRITS , FP 01/03/24 1234"},
                                       {statementDay(2024, 3, 4), -45.99, "'BT GROUP PLC"}}));
        EXPECT_EQ(result.openingBalance, 1000.0);
        // Agrees with the lines: 1000 + 1500 − 45.99 = 2454.01.
        EXPECT_EQ(result.closingBalance, 2454.01);
    }
    {
        SCOPED_TRACE("Barclays, without balances");
        const ParsedStatementResult result = readStatementWithGuess(
            "Number,Date,Account,Amount,Subcategory,Memo\n"
            ",05/03/2024,20-32-06 13152170,-3.50,PAYMENT,COFFEE HOUSE        ON 04 MAR CLP\n"
            ",05/03/2024,20-32-06 13152170,-3.50,PAYMENT,COFFEE HOUSE        ON 04 MAR CLP\n"
            ",06/03/2024,20-32-06 13152170,250.00,DIRECTDEP,KESTREL SALES\n");
        // Two of the three rows are identical and both must stay: the reader does not drop
        // repeats, since two equal payments can fall on one day.
        ASSERT_EQ(result.transactions.size(), 3);
        // Runs of blanks inside a description are kept; only the ends are trimmed.
        EXPECT_EQ(result.transactions[0].description, "COFFEE HOUSE        ON 04 MAR CLP");
        EXPECT_FALSE(result.openingBalance || result.closingBalance);
    }
    {
        SCOPED_TRACE("Monzo, money out written negative");
        const ParsedStatementResult result = readStatementWithGuess(QString::fromUtf8(test::kMonzoStatementFile));
        EXPECT_EQ(parsedLinesOf(result), (QList<ParsedLine>{{statementDay(2024, 3, 5), -3.5, "PRET A MANGER LONDON"},
                                       {statementDay(2024, 3, 6), 40, "KESTREL"}}));
        EXPECT_EQ(result.transactions[0].reference, "Card payment");
    }
    {
        SCOPED_TRACE("Starling, with a given mapping");
        const StatementSheet sheet = statementSheetOf(QString::fromUtf8(test::kStarlingStatementFile));
        CsvColumnMapping guessed = autoDetectColumns(sheet.headers);
        EXPECT_EQ(guessed.descriptionColumn, "Counter Party");
        // The amount header of this file names its currency, which the guess does not match. Both
        // rows are therefore skipped until the three columns are named by hand below.
        EXPECT_FALSE(guessed.amountColumn);
        EXPECT_EQ(parseRowsWithMapping(sheet.headers, guessed, sheet.rows).skipped.size(), 2);
        guessed.amountColumn = "Amount (GBP)";
        guessed.balanceColumn = "Balance (GBP)";
        guessed.referenceColumn = "Reference";
        const ParsedStatementResult result = parseRowsWithMapping(sheet.headers, guessed, sheet.rows);
        EXPECT_EQ(parsedLinesOf(result),
            (QList<ParsedLine>{{statementDay(2024, 3, 5), -12.34, "Tesco"}, {statementDay(2024, 3, 6), 100, "Kestrel Spirits"}}));
        EXPECT_EQ(result.transactions[0].reference, "TESCO STORES 2231");
        // Worked back from the first line and borne out by the closing balance: 500 − 12.34 + 100
        // = 587.66.
        EXPECT_EQ(result.openingBalance, 500.0);
        EXPECT_EQ(result.closingBalance, 587.66);
    }
}

// Shared by the OFX tests below and const, so a test that needs a variant edits its own copy.
const QString kOfxSgml = QString::fromUtf8(test::kOfxStatementFile);

TEST(OfxStatements, AVersionOneFileReadsItsBlocksAndTheLedgerBalance)
{
    const ParsedStatementResult result = parseOfxContent(kOfxSgml);
    EXPECT_EQ(parsedLinesOf(result), (QList<ParsedLine>{{statementDay(2024, 3, 5), -12.5, "TESCO"},
                                   {statementDay(2024, 3, 6), 1200, "M&S BANK <REFUND>"}, {statementDay(2024, 3, 8), -9.99, "SPOTIFY"}}));
    EXPECT_EQ(result.transactions[0].reference, "202403050001");
    EXPECT_FALSE(result.transactions[2].reference);
    EXPECT_FALSE(result.transactions[0].balance || result.transactions[0].merchantName);
    // Both unreadable blocks leave a note while the three readable ones are returned. The numbers
    // are lines of the text, too high to be a count of blocks.
    EXPECT_EQ(result.skipped, (QList<SkippedStatementLine>{{25, "no amount"}, {27, "the date \"20240231\" cannot be read"}}));
    // The ledger balance, though the available balance comes first.
    EXPECT_EQ(result.closingBalance, 934.2);
    // An opening balance is not worked back from the closing one for OFX text, as it is for CSV
    // rows with balances.
    EXPECT_FALSE(result.openingBalance);
}

TEST(OfxStatements, AnXmlFileAndAQuickenFileReadAlike)
{
    // The first block mixes the case of its tags, closes each one, pads the name with blanks and
    // gives a time with a zone. The second has an empty name, so its memo becomes the description.
    const QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                        "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n"
                        "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>\n"
                        "  <StmtTrn>\n    <TrnType>DEBIT</TrnType>\n    <DtPosted>20240305120000.000[+1:BST]</DtPosted>\n"
                        "    <TrnAmt>-12.50</TrnAmt>\n    <FitId>A1</FitId>\n    <Name>  TESCO  </Name>\n  </StmtTrn>\n"
                        "  <STMTTRN><DTPOSTED>20240306</DTPOSTED><TRNAMT>3</TRNAMT><NAME></NAME><MEMO>Interest</MEMO>"
                        "</STMTTRN>\n"
                        "</BANKTRANLIST><LEDGERBAL><BALAMT>100.5</BALAMT></LEDGERBAL></STMTRS></STMTTRNRS>"
                        "</BANKMSGSRSV1></OFX>\n";
    const ParsedStatementResult result = parseOfxContent(xml);
    // Only the leading eight digits set the day: 20240305120000.000[+1:BST] becomes 5 March,
    // without a shift for the zone.
    EXPECT_EQ(parsedLinesOf(result), (QList<ParsedLine>{{statementDay(2024, 3, 5), -12.5, "TESCO"}, {statementDay(2024, 3, 6), 3, "Interest"}}));
    EXPECT_EQ(result.transactions[0].reference, "A1");
    EXPECT_EQ(result.closingBalance, 100.5);

    QString qfx = kOfxSgml;
    qfx.replace("<SONRS>", "<SONRS><INTU.BID>01234<INTU.USERID>kestrel");
    // The added sign-on tags must leave the lines unchanged. Only date, amount and description are
    // compared, as the ids are new on each read.
    EXPECT_EQ(parsedLinesOf(parseOfxContent(qfx)), parsedLinesOf(parseOfxContent(kOfxSgml)));
}

TEST(OfxStatements, TheClosingBalanceFallsBackToTheFirstBalanceThenTheLedgerAmount)
{
    // One complete block in the older style, where the inner tags are not closed and a value ends
    // at the next tag.
    const QString line = "<STMTTRN><DTPOSTED>20240305<TRNAMT>1</STMTTRN>";
    const struct {
        const char* name;
        QString tail;
        // A ledger balance comes first, then the first balance of another kind, then the bare
        // ledger amount. Text that is not a number gives no balance, not zero.
        std::optional<double> closing;
    } rows[] = {
        {"the available balance alone", "<AVAILBAL><BALAMT>55.10</AVAILBAL>", 55.1},
        {"a ledger amount alone", "<LEDAMT>-7.25", -7.25},
        {"a balance that is not a number", "<LEDGERBAL><BALAMT>n/a</LEDGERBAL>", std::nullopt},
        {"none", "", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parseOfxContent(line + row.tail).closingBalance, row.closing);
    }
    // A "<" left unescaped in a name hides no tag after it.
    const ParsedStatementResult unescaped =
        parseOfxContent(QString("<STMTTRN><DTPOSTED>20240305<NAME>A < B\n<TRNAMT>-2.00</STMTTRN>"));
    ASSERT_EQ(unescaped.transactions.size(), 1);
    // The name ends at the stray "<" and is trimmed, which loses " < B" but lets the amount on the
    // next line be read.
    EXPECT_EQ(unescaped.transactions[0].description, "A");
    EXPECT_EQ(unescaped.transactions[0].amount, -2);
    // A block left open, or text that is no OFX at all, gives nothing.
    EXPECT_EQ(parseOfxContent(QString("<STMTTRN><DTPOSTED>20240305<TRNAMT>1")).transactions.size(), 0);
    // Equal to an empty result as a whole, so text without OFX blocks leaves no skip notes either.
    EXPECT_EQ(parseOfxContent(QString("Date,Amount\n05/03/2024,1\n")), ParsedStatementResult());
    EXPECT_EQ(parseOfxContent(QString()), ParsedStatementResult());
}

} // namespace
