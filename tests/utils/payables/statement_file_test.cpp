/*
 * Checks the reading of a bank statement file from its bytes: telling OFX from CSV, splitting CSV
 * into rows with their line numbers, the messages for unreadable files, and the ids given to a
 * statement and its lines. Most tests pass a name and bytes straight to statementFileOf; only the
 * size test goes through readStatementFile and the disk. Line ids are a later step, made from the
 * statement id once the file is read.
 */
#include "utils/payables/statement_file.h"

#include "platform/error.h"
#include "support/bank_statement_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Gives the message of the Error thrown, or an empty string if the file was read, so an unexpected
// success shows up as a wrong message. Other exceptions are not caught here.
QString readFailure(const QString& path, const QByteArray& bytes)
{
    try {
        statementFileOf(path, bytes);
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

TEST(StatementFiles, TheKindComesFromTheNameOrAnOfxText)
{
    // The extension counts whatever its case, and CSV is what remains when neither name nor text
    // points to OFX. The "download" row puts a byte order mark, spaces and an XML declaration
    // before its OFX tag, none of which may hide it.
    const struct {
        const char* path;
        QByteArray bytes;
        BankFileFormat format;
    } rows[] = {
        {"march.ofx", test::kOfxStatementFile, BankFileFormat::ofx},
        {"MARCH.OFX", test::kOfxStatementFile, BankFileFormat::ofx},
        {"march.qfx", test::qfxStatementFile(), BankFileFormat::ofx},
        {"march.QFX", test::qfxStatementFile(), BankFileFormat::ofx},
        {"march.csv", test::kMonzoStatementFile, BankFileFormat::csv},
        {"march.txt", test::kMonzoStatementFile, BankFileFormat::csv},
        {"march", test::kMonzoStatementFile, BankFileFormat::csv},
        // An OFX file saved under another name.
        {"march.csv", test::kOfxStatementFile, BankFileFormat::ofx},
        {"download", "\xEF\xBB\xBF  <?xml version=\"1.0\"?><OFX><STMTTRN><DTPOSTED>20240305<TRNAMT>1</STMTTRN></OFX>",
            BankFileFormat::ofx},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(statementFileOf(row.path, row.bytes).format, row.format);
    }
    // A QFX file reads as its OFX twin, lines and ids alike but for the statement's.
    const StatementFile ofx = statementFileOf("march.ofx", test::kOfxStatementFile);
    const StatementFile qfx = statementFileOf("march.qfx", test::qfxStatementFile());
    // Asserted, since the next check indexes into the list.
    ASSERT_EQ(qfx.ofx.transactions.size(), 3);
    EXPECT_EQ(qfx.ofx.transactions[1].description, ofx.ofx.transactions[1].description);
    EXPECT_EQ(qfx.ofx.closingBalance, 934.2);
}

TEST(StatementFiles, CsvRowsReadAlikeWhateverTheLineEndsAndBlankLines)
{
    const QByteArray lf = "Date,Description,Amount\n05/03/2024,TESCO,-1.00\n\n   \n06/03/2024,\"SHOP\nLONDON\",2.00\n"
                          "07/03/2024,X,3\n";
    QByteArray crlf = lf;
    // This also changes the break inside the quotes, yet the same cell text is expected from all
    // three variants, so line ends are made uniform within cells too.
    crlf.replace("\n", "\r\n");
    QByteArray cr = lf;
    cr.replace("\n", "\r");
    for (const QByteArray& bytes : {lf, crlf, cr}) {
        const StatementFile file = statementFileOf("s.csv", bytes);
        EXPECT_EQ(file.headers, (QStringList{"Date", "Description", "Amount"}));
        // The quoted description keeps its line break and stays one row.
        EXPECT_EQ(file.rows, (QList<QStringList>{{"05/03/2024", "TESCO", "-1.00"}, {"06/03/2024", "SHOP\nLONDON", "2.00"},
                                 {"07/03/2024", "X", "3"}}));
        // Each row by the line it starts on, and what the reader leaves out by the same.
        EXPECT_EQ(file.rowLines, (QList<int>{2, 5, 7}));
        EXPECT_EQ(skippedAtFileLines(file, {{3, "no amount"}, {4, "no date"}, {9, "beyond"}}),
            (QList<SkippedStatementLine>{{5, "no amount"}, {7, "no date"}, {9, "beyond"}}));
    }
    // A quote never closed: each line is read on its own, quotes dropped.
    const StatementFile unclosed = statementFileOf("s.csv", "Date,Description,Amount\n05/03/2024,\"TESCO,-1.00\n06/03/2024,SHOP,2.00\n");
    // The open quote still holds the comma within its own line, which gives two cells instead of
    // three, but it no longer swallows the next line.
    EXPECT_EQ(unclosed.rows, (QList<QStringList>{{"05/03/2024", "TESCO,-1.00"}, {"06/03/2024", "SHOP", "2.00"}}));
    EXPECT_EQ(unclosed.rowLines, (QList<int>{2, 3}));
    EXPECT_EQ(splitStatementCsvLine(u"a,\"b, c\",d"), (QStringList{"a", "b, c", "d"}));
    // Spaces around a cell are kept, a doubled quote inside quotes vanishes and does not become
    // one quote, and a comma at the end adds an empty last cell.
    EXPECT_EQ(splitStatementCsvLine(u" a ,\"x\"\"y\","), (QStringList{" a ", "xy", ""}));
    // An empty line gives one empty cell, not an empty list.
    EXPECT_EQ(splitStatementCsvLine(u""), QStringList{""});
}

TEST(StatementFiles, AWindowsExportKeepsItsPoundSign)
{
    // The byte A3 alone is not valid UTF-8 but is the pound sign in Windows-1252. The literal is
    // split after it because a hex escape takes in every hex digit that follows, and the 5 would
    // be read as part of it.
    const StatementFile file = statementFileOf("s.csv", "Date,Description,Amount\n05/03/2024,Refund \xA3" "5 note,5.00\n");
    EXPECT_EQ(file.rows.first().at(1), QString::fromUtf8("Refund £5 note"));
}

TEST(StatementFiles, WhatCannotBeReadSaysWhy)
{
    // The OFX block has a date but no amount, so it yields no line. The binary row gives its
    // length because the bytes contain zeros, at which a plain C string would end.
    const struct {
        const char* name;
        const char* path;
        QByteArray bytes;
        QString message;
    } rows[] = {
        {"empty", "s.csv", "", kNoCsvRowsMessage},
        {"one line", "s.csv", "Date,Description,Amount\n", kNoCsvRowsMessage},
        {"a header and blank lines", "s.csv", "Date,Description,Amount\r\n\r\n  \r\n", kNoCsvRowsMessage},
        {"no usable OFX block", "s.ofx", "<OFX><STMTTRN><DTPOSTED>20240305</STMTTRN></OFX>", kNoOfxLinesMessage},
        {"binary", "s.csv", QByteArray("PK\x03\x04\x00\x00\x08\x00", 8), "Error reading file: it is not a text file."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readFailure(row.path, row.bytes), row.message);
    }
}

TEST(StatementFiles, AFileOverTheLimitIsRefusedBeforeItIsRead)
{
    QTemporaryDir dir;
    QFile big(dir.filePath("big.csv"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Resizing makes the file large without writing any content.
    ASSERT_TRUE(big.resize(qint64(30) * 1024 * 1024));
    big.close();
    try {
        readStatementFile(big.fileName());
        // Reached only if nothing was thrown, which would otherwise pass unnoticed. The try block
        // is used because the message is checked as well.
        ADD_FAILURE() << "read";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Error reading file: The file is too large to read.");
    }
    // A missing file is reported by the same exception type.
    EXPECT_THROW(readStatementFile(dir.filePath("gone.csv")), Error);
}

TEST(StatementFiles, TheSameBytesGiveTheSameStatementAndLineIds)
{
    const QByteArray bytes = test::lloydsStatementFile(5);
    // The two reads use different names, so equal ids show that the id does not depend on the
    // name.
    const StatementFile first = statementFileOf("a.csv", bytes);
    const StatementFile again = statementFileOf("b.csv", bytes);
    EXPECT_EQ(first.statementId, again.statementId);
    // 36 characters is the length of a UUID written with hyphens and no braces.
    EXPECT_EQ(first.statementId.size(), 36);
    EXPECT_NE(statementFileOf("a.csv", test::lloydsStatementFile(6)).statementId, first.statementId);

    const StatementFile ofx = statementFileOf("a.ofx", test::kOfxStatementFile);
    // A copy, because giveStatementLineIds writes the ids into the list it is given.
    QList<BankTransaction> lines = ofx.ofx.transactions;
    QList<BankTransaction> readAgain = statementFileOf("a.ofx", test::kOfxStatementFile).ofx.transactions;
    giveStatementLineIds(ofx.statementId, lines);
    giveStatementLineIds(ofx.statementId, readAgain);
    EXPECT_EQ(lines, readAgain);
    // Without this check, one id shared by all lines would pass the comparison above.
    EXPECT_NE(lines[0].id, lines[1].id);
}

} // namespace
