/*
 * Covers CSV in both directions: cells written as text, and text or file bytes read back as rows.
 * The writer has one fixed dialect, while the reader takes any line end and either throws on a
 * quote that is never closed or keeps it as text. Reading in pieces is checked against csvToRows
 * on the whole text, so that function is the reference for csvPieceRows and csvToRowsInPieces.
 * File reading adds a size limit and a choice of encoding.
 */
#include "utils/export_service/csv_text.h"

#include "platform/error.h"
#include "utils/export_service/file_read_limits.h"

#include <QThreadPool>

#include <limits>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

struct Row {
    const char* name;
    QList<CsvRow> rows;
    const char* csv;
};

TEST(RowsToCsv, Dialect)
{
    // The type of a number shows in its text: the integer 0 is written "0" and the real 0.0 as
    // "0.0". The long negative integer lies just past 2^53, so a detour through a double would
    // change its last digit.
    const Row rows[] = {
        {"no rows give empty text", {}, ""},
        {"rows joined by CRLF, none after the last", {{"a", "b"}, {"c", "d"}}, "a,b\r\nc,d"},
        {"a row without cells is an empty line", {{"a"}, {}, {"b"}}, "a\r\n\r\nb"},
        {"an empty last row ends with the separator before it", {{"a"}, {}}, "a\r\n"},
        {"a comma quotes", {{"a,b"}}, "\"a,b\""},
        {"a double quote quotes and is doubled", {{"say \"hi\""}}, "\"say \"\"hi\"\"\""},
        {"a line feed quotes", {{"a\nb"}}, "\"a\nb\""},
        {"a carriage return quotes", {{"a\rb"}}, "\"a\rb\""},
        {"blanks at the ends are kept unquoted", {{"  padded  "}}, "  padded  "},
        {"an absent cell is null", {{CsvCell(), "x"}}, "null,x"},
        {"whole numbers as digits", {{0, 42, qint64(-9007199254740993)}}, "0,42,-9007199254740993"},
        {"a whole real keeps one decimal", {{3.0, -0.0, 0.0}}, "3.0,-0.0,0.0"},
        {"shortest exact form", {{2.5, 0.1, 12.34, 1.0 / 3}}, "2.5,0.1,12.34,0.3333333333333333"},
        {"large values positional below 1e21", {{1e20, 123456789012.5}}, "100000000000000000000.0,123456789012.5"},
        {"exponent form from 1e21", {{1e21, 1.5e300}}, "1e+21,1.5e+300"},
        {"small values positional down to 1e-6", {{0.000001, 0.00012}}, "0.000001,0.00012"},
        {"exponent form below 1e-6", {{1e-7, -2.5e-10}}, "1e-7,-2.5e-10"},
        {"non-finite values by name",
            {{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity()}},
            "NaN,Infinity,-Infinity"},
        {"the program's own text is written as it is", {{"-12.50", "=SUM(A1)"}}, "-12.50,=SUM(A1)"},
        {"numbers are never prefixed", {{-12.5, -3}}, "-12.5,-3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(rowsToCsv(r.rows), QString::fromUtf8(r.csv));
    }
}

// Only cells made with CsvCell::outside get the apostrophe; plain text such as "=SUM(A1)" is
// written as it is, so whoever builds the rows must mark text that came from elsewhere. The first
// character alone decides: =, +, -, @, tab or carriage return, which is why " =1" with a blank in
// front stays untouched.
TEST(RowsToCsv, OutsideTextThatAFormulaCouldRunIsNeutralised)
{
    // The apostrophe goes on before the quoting, so it ends up inside the quotes: a carriage
    // return and "=1" become a quoted cell that starts with the apostrophe.
    const Row rows[] = {
        {"equals", {{CsvCell::outside("=HYPERLINK(\"http://x\")")}}, "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"plus, minus, at", {{CsvCell::outside("+1"), CsvCell::outside("-2"), CsvCell::outside("@SUM(A1)")}},
            "'+1,'-2,'@SUM(A1)"},
        {"tab", {{CsvCell::outside("\t=1")}}, "'\t=1"},
        {"carriage return, then quoted", {{CsvCell::outside("\r=1")}}, "\"'\r=1\""},
        {"anything else untouched", {{CsvCell::outside("Gin & Tonic"), CsvCell::outside(" =1"), CsvCell::outside("")}},
            "Gin & Tonic, =1,"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(rowsToCsv(r.rows), QString::fromUtf8(r.csv));
    }
}

using Rows = QList<QStringList>;

TEST(CsvToRows, ReadsRfc4180AndAnyLineEnd)
{
    struct Case {
        const char* name;
        const char* csv;
        Rows rows;
    };
    // A quote opens a quoted cell only at the cell's start. Writing and reading are not exact
    // inverses: a row without cells is written as an empty line, which is read back as a row of
    // one empty cell.
    const Case cases[] = {
        {"empty text has no rows", "", {}},
        {"CRLF, LF and CR each end a row", "a,b\r\nc\nd\re", {{"a", "b"}, {"c"}, {"d"}, {"e"}}},
        {"a line end after the last row adds none", "a\r\n", {{"a"}}},
        {"an empty line in the middle is a row of one empty cell", "a\n\nb", {{"a"}, {""}, {"b"}}},
        {"empty cells are kept", ",x,", {{"", "x", ""}}},
        {"a quoted cell holds commas and doubled quotes", "\"a,b\",\"say \"\"hi\"\"\"", {{"a,b", "say \"hi\""}}},
        {"a quoted cell holds line ends, each read as LF", "\"1\r\n2\r3\",x\ny", {{"1\n2\n3", "x"}, {"y"}}},
        {"an empty quoted cell", "\"\",b", {{"", "b"}}},
        {"a quote inside an unquoted cell is kept", "5\" tall,b", {{"5\" tall", "b"}}},
        {"blanks around cells are kept", " a , b ", {{" a ", " b "}}},
        {"rows may differ in length", "a,b,c\nd", {{"a", "b", "c"}, {"d"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(csvToRows(QString::fromUtf8(c.csv)), c.rows);
    }
}

TEST(CsvToRows, AQuotedCellNeverClosedFailsNamingItsLine)
{
    try {
        csvToRows(QStringLiteral("a,b\nc,\"open\nmore"));
        FAIL() << "no failure";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The CSV file has a quoted cell, starting on line 2, that is never closed."));
    }
}

TEST(CsvToRows, AQuotedCellNeverClosedCanBeReadAsTextLosingNoRowAfterIt)
{
    // In this mode a quote without an end becomes an ordinary character, and commas and line ends
    // after it divide cells and rows again.
    const auto read = [](const char* csv) { return csvToRows(QString::fromUtf8(csv), UnclosedQuote::readAsText); };
    EXPECT_EQ(read("a,\"open\nb,c\nd"), (Rows{{"a", "\"open"}, {"b", "c"}, {"d"}}));
    EXPECT_EQ(read("a,\"open\nb,\"\""), (Rows{{"a", "\"open"}, {"b", "\"\""}})) << "every later quote kept as written";
    // The doubled quote stands for a quote inside the cell and does not close it, so the cell
    // counts as never closed and all three quotes stay.
    EXPECT_EQ(read("a,\"x\"\"\ny"), (Rows{{"a", "\"x\"\""}, {"y"}}));
    EXPECT_EQ(read("a,\""), (Rows{{"a", "\""}}));
    EXPECT_EQ(read("\"q,\"\"\",b"), (Rows{{"q,\"", "b"}})) << "a closed quote reads as ever";
}

// Cut at any line start, a text read in two pieces gives the rows of the whole wherever
// the first piece ends clean where the second begins; a cut inside a quoted cell or
// after a quote read as text does not.
TEST(CsvToRows, PiecesCutWhereTheFirstEndsCleanReadAsTheWhole)
{
    struct Case {
        const char* csv;
        int badCuts; // cuts at a line start the whole read does not end a clean row at
    };
    // In the fourth text there are four line starts after the beginning. The two that follow the
    // line ends inside the quoted cell are bad cuts, and those before y and z are good ones.
    const Case cases[] = {
        {"a,b\r\nc\nd\re", 0},
        {"a\r\n", 0},
        {"a\n\nb", 0},
        {"\"1\r\n2\r3\",x\ny\nz", 2},
        {"a,\"open\nb,c\nd", 2},
        {"a,\"x\"\"\ny", 1},
        {"q\n\"x\ny\"\"\n\"z\",w\n", 2},
    };
    for (const Case& c : cases) {
        const QString csv = QString::fromUtf8(c.csv);
        const Rows whole = csvToRows(csv, UnclosedQuote::readAsText);
        EXPECT_EQ(csvPieceRows(csv, 0, std::numeric_limits<qsizetype>::max()).rows, whole) << c.csv;
        QList<qsizetype> cuts;
        // Trying every offset finds every line start. Neighbouring offsets give the same start, so
        // a comparison with the last one kept removes repeats, and a result equal to the text's
        // size means that no further line begins.
        for (qsizetype at = 0; at < csv.size(); ++at) {
            const qsizetype cut = csvLineStartAfter(csv, at);
            if (cut < csv.size() && (cuts.isEmpty() || cuts.last() != cut))
                cuts.append(cut);
        }
        int badCuts = 0;
        for (const qsizetype cut : cuts) {
            SCOPED_TRACE(testing::Message() << c.csv << " cut at " << cut);
            const CsvPiece first = csvPieceRows(csv, 0, cut);
            // Rows may be joined only if the first piece stops exactly at the cut and stops clean;
            // otherwise what follows the cut is not the start of a row of the whole text.
            if (first.end != cut || !first.clean) {
                ++badCuts;
                continue;
            }
            Rows joined = first.rows;
            joined.append(csvPieceRows(csv, cut, std::numeric_limits<qsizetype>::max()).rows);
            EXPECT_EQ(joined, whole);
        }
        // The count keeps the loop honest: a reader that called every cut bad would skip each
        // comparison above and still pass.
        EXPECT_EQ(badCuts, c.badCuts) << c.csv;
    }
    EXPECT_EQ(csvLineStartAfter(QStringLiteral("ab\r\ncd"), 1), 4) << "CR LF is one line end";
    EXPECT_EQ(csvLineStartAfter(QStringLiteral("ab\rcd"), 0), 3);
    // Without a further line end the answer is the text's length.
    EXPECT_EQ(csvLineStartAfter(QStringLiteral("abcd"), 1), 4);
}

TEST(CsvToRows, ReadInPiecesOnThePoolReadsAsTheWhole)
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    const char* const cases[] = {
        "a,b\r\nc\nd\re\n1,2\n3,4\n5,6\n7,8\n",
        "\"1\r\n2\r3\",x\ny\nz\n\"long\ncell\nacross\",pieces\nlast",
        "q\n\"x\ny\"\"\n\"z\",w\n\n\nend,\"\"\n",
    };
    for (const char* text : cases) {
        const QString csv = QString::fromUtf8(text);
        // The sizes run from a piece of one character to one larger than any of the texts, which
        // leaves nothing to divide.
        for (const qsizetype each : {1, 3, 8, 1000}) {
            SCOPED_TRACE(testing::Message() << text << " in pieces of " << each);
            EXPECT_EQ(csvToRowsInPieces(csv, &pool, each), csvToRows(csv));
            // A null pool is allowed and must give the same rows.
            EXPECT_EQ(csvToRowsInPieces(csv, nullptr, each), csvToRows(csv));
        }
    }
    // A quote never closed, early or in the last piece.
    for (const QString open : {QStringLiteral("a,b\n1,\"2\n3,4\n5,6\n"), QStringLiteral("a,b\n1,2\n3,4\n5,\"6\n")}) {
        // The failure must reach the caller whichever piece holds the open quote.
        EXPECT_THROW(csvToRowsInPieces(open, &pool, 2), Error);
        EXPECT_EQ(csvToRowsInPieces(open, &pool, 2, UnclosedQuote::readAsText), csvToRows(open, UnclosedQuote::readAsText));
    }
}

TEST(ReadCsvFile, DecodesUtf8ElseLatin1AndRefusesTooLargeFiles)
{
    EXPECT_EQ(readCsvFile(QByteArray("name\r\nCr\xc3\xa8me de cassis")), (Rows{{"name"}, {QStringLiteral("Crème de cassis")}}));
    EXPECT_EQ(readCsvFile(QByteArray("\xef\xbb\xbfname,code")), (Rows{{"name", "code"}})) << "byte-order mark dropped";
    // The bytes E8 and A3 are not valid UTF-8 here, so the whole text is read as Latin-1. The
    // literal is split before the 5 because the hex escape would otherwise take that digit in.
    EXPECT_EQ(readCsvFile(QByteArray("Cr\xe8me,\xa3""5")), (Rows{{QStringLiteral("Crème"), QStringLiteral("£5")}}))
        << "not UTF-8: Latin-1";

    // A file of exactly the limit is still read, as one row because it has no line end; one byte
    // more is refused.
    QByteArray limit(kMaxReadFileBytes, 'a');
    EXPECT_EQ(readCsvFile(limit).size(), 1);
    limit.append('a');
    try {
        readCsvFile(limit);
        FAIL() << "no failure";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The file is too large to read."));
    }
}

} // namespace
