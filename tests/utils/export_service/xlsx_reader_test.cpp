/*
 * Reads workbooks back and compares the cells as text, or the message of the Error that was
 * thrown. Well-formed books come from xlsxBytes, so writer and reader are tested together. Books
 * that the writer would not produce are put together by hand: workbookOf places rows of raw XML
 * into a sheet, adds the parts that lead to it, and zipOf packs them. failureOf turns a failed
 * read into its message, so a whole table of broken inputs can be checked in one loop.
 */
#include "utils/export_service/xlsx_reader.h"

#include "platform/error.h"
#include "utils/export_service/file_read_limits.h"
#include "utils/export_service/xlsx_workbook.h"

#include <QTemporaryDir>

#include <zip.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace ravelin;

namespace {

using Rows = QList<QStringList>;
using Parts = QList<std::pair<QString, QByteArray>>;

// A zip archive of the parts, written with libzip.
QByteArray zipOf(const Parts& parts)
{
    // libzip writes to a path here, so the archive goes through a temporary folder and is read
    // back before the folder is removed. The checks are EXPECT because ASSERT returns without a
    // value, which a function returning bytes does not allow.
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("book.xlsx")).toUtf8();
    int error = 0;
    zip_t* zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, data] : parts) {
        // The last argument 0 means that libzip neither copies nor frees the buffer. It reads the
        // data in zip_close, so the parts must live until then, as the caller's list does.
        zip_source_t* source = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        EXPECT_GE(zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // Closing is what writes the archive, so it must come before the file is read.
    EXPECT_EQ(zip_close(zip), 0);
    std::ifstream in(path.constData(), std::ios::binary);
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The sheet names only the relationship rId1; the relationships below map that to
// worksheets/sheet1.xml, relative to the xl folder. The XML declaration must be the very first
// text of a part, so the literal starts without a line break.
const QByteArray kWorkbook = R"(<?xml version="1.0"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Map" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const QByteArray kRels = R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
</Relationships>)";

// The rows go in unescaped, so a test can pass broken XML and get a broken part.
QByteArray sheetXml(const QByteArray& rows)
{
    return R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        + rows + "</sheetData></worksheet>";
}

// The default string table holds one entry, so index 0 is the only valid shared string unless a
// test passes its own.
QByteArray workbookOf(const QByteArray& rows, const QByteArray& strings = "<sst><si><t>shared</t></si></sst>")
{
    return zipOf({{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRels},
        {"xl/worksheets/sheet1.xml", sheetXml(rows)}, {"xl/sharedStrings.xml", strings}});
}

// Returns a fixed text when nothing is thrown, so an unexpected success shows up as a plain
// mismatch. Exceptions other than Error pass through and fail the test.
QString failureOf(const QByteArray& bytes)
{
    try {
        readFirstXlsxSheet(bytes);
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("no failure");
}

TEST(ReadFirstXlsxSheet, ReadsTheFirstSheetOfAWrittenWorkbook)
{
    const QByteArray bytes = xlsxBytes({
        {"Mapping",
            {{XlsxCell::text("Supplier Code"), XlsxCell::text("Name"), XlsxCell::text("SKU")},
                {XlsxCell::text("GG12"), XlsxCell::text(QStringLiteral("Crème 12 Year")), XlsxCell::number(40012)},
                {XlsxCell{}, XlsxCell::text("second"), XlsxCell{}, XlsxCell::number(2.5)}}},
        {"Other", {{XlsxCell::text("never read")}}},
    });
    // Empty cells become empty strings and keep later cells in their columns. Rows are not padded
    // to a common width: the first two have three cells and the last has four.
    EXPECT_EQ(readFirstXlsxSheet(bytes), (Rows{{"Supplier Code", "Name", "SKU"},
                                             {"GG12", QStringLiteral("Crème 12 Year"), "40012"},
                                             {"", "second", "", "2.5"}}));
}

TEST(XlsxSheets, NamesComeInWorkbookOrderAndASheetIsReadByName)
{
    // The ampersand has to be escaped in the workbook's XML and come back as a plain character for
    // the lookup by name to succeed.
    const QByteArray bytes = xlsxBytes({
        {"Spirits", {{XlsxCell::text("Gin")}}},
        {"Wine & Beer", {{XlsxCell::text("Claret"), XlsxCell::number(9.5)}}},
        {"Empty", {}},
    });
    EXPECT_EQ(xlsxSheetNames(bytes), (QStringList{"Spirits", "Wine & Beer", "Empty"}));
    EXPECT_EQ(readXlsxSheet(bytes, "Wine & Beer"), (Rows{{"Claret", "9.5"}}));
    EXPECT_EQ(readXlsxSheet(bytes, "Empty"), Rows());
    try {
        readXlsxSheet(bytes, "Cider");
        FAIL() << "no failure";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The workbook cannot be read: it has no sheet \"Cider\"."));
    }
    // Listing the sheets of a book without any gives an empty list, but reading its first sheet is
    // a failure.
    const QByteArray noSheets = zipOf({{"xl/workbook.xml", R"(<?xml version="1.0"?><workbook><sheets/></workbook>)"}});
    EXPECT_EQ(xlsxSheetNames(noSheets), QStringList());
    EXPECT_EQ(failureOf(noSheets), QStringLiteral("The workbook cannot be read: it has no sheet."));
}

TEST(ReadFirstXlsxSheet, ReadsEachKindOfCell)
{
    // Cell references place the values: B1 is absent and reads as an empty string, as does A4. The
    // last cell has no reference and takes the column after C4. Rows 2 and 3 are absent and are
    // not filled in, so row 4 is the second one returned.
    const QByteArray rows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>)"
                            R"(<row r="4"><c r="B4" t="b"><v>1</v></c><c r="C4" t="str"><f>A1&amp;"x"</f><v>sharedx</v></c><c><v>7</v></c></row>)";
    // The runs "sha" and "red" are joined into one string, and the phonetic text is left out. The
    // formula cell gives its stored value, not the formula.
    const QByteArray strings = "<sst><si><r><t>sha</t></r><r><t>red</t></r><rPh><t>PHONETIC</t></rPh></si></sst>";
    EXPECT_EQ(readFirstXlsxSheet(workbookOf(rows, strings)), (Rows{{"shared", "", "inline"}, {"", "TRUE", "sharedx", "7"}}));
}

TEST(ReadFirstXlsxSheet, FailsWithAMessageOnWhatItCannotRead)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    // A sheet of many different numbers packs to most of the archive, so its middle is
    // the sheet's packed data.
    QByteArray numbers;
    // 7919 and 100003 share no factor, so the 20000 values all differ and the sheet packs poorly.
    for (int i = 0; i < 20000; ++i)
        numbers += "<row><c><v>" + QByteArray::number(i * 7919 % 100003) + "</v></c></row>";
    QByteArray damaged = workbookOf(numbers);
    // The range from two fifths to half of the archive leaves the directory at its end intact, so
    // the zip still opens and the fault is met only in the sheet's data. XOR with a value other
    // than zero changes every byte it touches.
    for (qsizetype i = damaged.size() * 2 / 5; i < damaged.size() / 2; ++i)
        damaged[i] = char(damaged[i] ^ 0x5a);
    // XFD is the last column of an XLSX sheet: 24 * 676 + 6 * 26 + 4 = 16384. XFE is therefore the
    // first one refused.
    const Case cases[] = {
        {"an older Excel file", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'),
            "Excel format unsupported. Only .xlsx files are supported"},
        {"not a zip archive", "name,code\n", "The workbook cannot be read: it is not an XLSX file."},
        {"a zip without a workbook", zipOf({{"readme.txt", "hello"}}), "The workbook cannot be read: it holds no workbook."},
        {"a sheet that is not XML", workbookOf("<row><c><v>1</v></row>"), "The workbook cannot be read: the part xl/worksheets/sheet1.xml is not well-formed XML"},
        {"a shared string it does not hold", workbookOf(R"(<row><c r="A1" t="s"><v>9</v></c></row>)"),
            "The workbook cannot be read: the cell A1 of its first sheet names shared string \"9\", which it does not hold."},
        {"a cell reference that is none", workbookOf(R"(<row><c r="1A"><v>1</v></c></row>)"),
            "The workbook cannot be read: the cell reference \"1A\" of its first sheet is not valid."},
        {"a column past the last", workbookOf(R"(<row><c r="XFE1"><v>1</v></c></row>)"),
            "The workbook cannot be read: the cell reference \"XFE1\" of its first sheet is not valid."},
        {"damaged compressed data", damaged, "The workbook cannot be read: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the start is compared, because some messages go on with details of the parser or
        // the archive.
        EXPECT_TRUE(failureOf(c.bytes).startsWith(QString::fromUtf8(c.message))) << failureOf(c.bytes).toStdString();
    }
}

TEST(ReadFirstXlsxSheet, RefusesAFileOrAPartTooLargeToRead)
{
    // These bytes are no zip archive either, so the message shows that the size is checked before
    // the format.
    EXPECT_EQ(failureOf(QByteArray(kMaxReadFileBytes + 1, 'P')), QStringLiteral("The file is too large to read."));
    // Zeros pack to a few kilobytes; unpacked, the sheet is over the limit.
    const QByteArray bomb = workbookOf(R"(<row><c r="A1"><v>1</v></c></row>)" + QByteArray(kMaxUnpackedPartBytes, ' '));
    // Both limits give the same message. This makes sure that the refusal below comes from the
    // unpacked size and not from the size of the file.
    ASSERT_LT(bomb.size(), kMaxReadFileBytes);
    EXPECT_EQ(failureOf(bomb), QStringLiteral("The file is too large to read."));
}

} // namespace
