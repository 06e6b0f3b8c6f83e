/*
 * Reads the cells of an XLSX workbook, given as bytes, into rows of text. A read opens the bytes
 * as a zip archive, lists the sheets from the workbook part, follows the chosen sheet's
 * relationship to its part, loads the shared strings and then walks the sheet's XML once. The
 * shared strings have to come before the sheet, because text cells may hold only an index into
 * them. The archive reads straight from the caller's bytes, so those must stay alive and unchanged
 * while it is open. Failures leave as thrown errors, and the archive and part handles close
 * themselves on the way out.
 */
#include "utils/export_service/xlsx_reader.h"

#include "platform/error.h"
#include "utils/export_service/file_read_limits.h"

#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace ravelin {

namespace {

// The signature of the compound files older Excel versions write.
constexpr char kCompoundFileSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr qsizetype kMaxColumns = 16384; // column XFD, the last a sheet can have

const QString kUnreadable = QStringLiteral("The workbook cannot be read: ");

// Being noreturn, it can end a function that returns a value, as readXlsxSheet does, and code
// after a call may rely on the condition just tested.
[[noreturn]] void unreadable(const QString& why)
{
    throw Error(kUnreadable + why);
}

// Discarding closes the archive without writing anything and also releases the source it was
// opened from.
struct ArchiveCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Opens the bytes for reading only. The error object is released by hand on each way out, and
// since unreadable() throws, that has to happen before the call.
Archive openArchive(const QByteArray& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: it stays the caller's, and libzip keeps a pointer
    // to it rather than a copy.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        unreadable(why);
    }
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!zip) {
        // A failed open leaves the source with us, so it is freed here; after a successful one the
        // archive owns it, and freeing it again would be a double free.
        zip_source_free(source);
        const QString why = zip_error_code_zip(&error) == ZIP_ER_NOZIP
            ? QStringLiteral("it is not an XLSX file.")
            : QString::fromUtf8(zip_error_strerror(&error));
        // The message was copied into `why` first, because its text may belong to the error object
        // released here.
        zip_error_fini(&error);
        unreadable(why);
    }
    zip_error_fini(&error);
    return Archive(zip);
}

bool hasPart(zip_t* zip, const QString& name)
{
    return zip_name_locate(zip, name.toUtf8().constData(), 0) >= 0;
}

// The unpacked part, read until its end and never past the unpacked limit, whatever
// size the archive claims for it.
QByteArray part(zip_t* zip, const QString& name)
{
    const QByteArray path = name.toUtf8();
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen(zip, path.constData(), 0));
    if (!file)
        unreadable(QStringLiteral("the part %1 cannot be opened (%2).").arg(name, QString::fromUtf8(zip_strerror(zip))));
    QByteArray data;
    char buffer[64 * 1024];
    for (;;) {
        // A positive result is the number of bytes unpacked, 0 is the end of the part and a
        // negative one is a failure, such as corrupt compressed data.
        const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
        if (read < 0) {
            unreadable(QStringLiteral("the part %1 is damaged (%2).")
                           .arg(name, QString::fromUtf8(zip_error_strerror(zip_file_get_error(file.get())))));
        }
        if (read == 0)
            return data;
        // Checked before appending, so the buffer stays within the limit; a part of exactly the
        // limit is still accepted.
        if (data.size() + read > kMaxUnpackedPartBytes)
            throw Error(kFileTooLargeMessage);
        data.append(buffer, qsizetype(read));
    }
}

// To be called after a read loop: QXmlStreamReader reports atEnd() after an error too, so without
// this check a truncated part would pass for a short but complete one.
void requireWellFormed(const QXmlStreamReader& xml, const QString& name)
{
    if (xml.hasError())
        unreadable(QStringLiteral("the part %1 is not well-formed XML (%2).").arg(name, xml.errorString()));
}

// The part a relationship target names, from the folder of the part that holds it.
QString resolvedTarget(const QString& target)
{
    // Archive entries have no leading slash. Both "/xl/worksheets/sheet1.xml" and
    // "worksheets/sheet1.xml" therefore give "xl/worksheets/sheet1.xml".
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

// One sheet as the workbook lists it: its name and the id of its relationship.
struct SheetEntry {
    QString name;
    QString relationshipId;
};

// The sheets the workbook lists, in its order.
QList<SheetEntry> workbookSheets(zip_t* zip)
{
    const QString workbookName = QStringLiteral("xl/workbook.xml");
    if (!hasPart(zip, workbookName))
        unreadable(QStringLiteral("it holds no workbook."));
    QList<SheetEntry> sheets;
    QXmlStreamReader workbook(part(zip, workbookName));
    while (!workbook.atEnd()) {
        workbook.readNext();
        if (!workbook.isStartElement() || workbook.name() != u"sheet")
            continue;
        SheetEntry sheet;
        // The relationship id is normally written with a namespace prefix ("r:id"), and name()
        // leaves the prefix out, so whatever prefix the file chose is accepted. The separate
        // "sheetId" attribute does not match.
        for (const QXmlStreamAttribute& attribute : workbook.attributes()) {
            if (attribute.name() == u"id")
                sheet.relationshipId = attribute.value().toString();
            else if (attribute.name() == u"name" && attribute.prefix().isEmpty())
                sheet.name = attribute.value().toString();
        }
        // A sheet without a relationship id is listed too; it fails only when its cells are asked
        // for, in workbookParts.
        sheets.append(sheet);
    }
    requireWellFormed(workbook, workbookName);
    return sheets;
}

struct WorkbookParts {
    QString sheet;
    QString sharedStrings; // "" when the workbook has none
};

// The parts of the sheet (`where` names it in messages) and of the shared strings.
WorkbookParts workbookParts(zip_t* zip, const SheetEntry& sheet, const QString& where)
{
    const QString relsName = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (sheet.relationshipId.isEmpty())
        unreadable(QStringLiteral("%1 names no part.").arg(where));
    WorkbookParts parts;
    // Without a relationships part the sheet's part stays unknown, and the check after this block
    // reports it.
    if (hasPart(zip, relsName)) {
        QXmlStreamReader rels(part(zip, relsName));
        while (!rels.atEnd()) {
            rels.readNext();
            if (!rels.isStartElement() || rels.name() != u"Relationship")
                continue;
            const auto attributes = rels.attributes();
            const QString target = resolvedTarget(attributes.value(QLatin1String("Target")).toString());
            // The sheet is found by its exact id, the shared strings by the end of their type,
            // since the address before "/sharedStrings" differs between variants of the format.
            if (attributes.value(QLatin1String("Id")) == sheet.relationshipId)
                parts.sheet = target;
            else if (attributes.value(QLatin1String("Type")).endsWith(u"/sharedStrings"))
                parts.sharedStrings = target;
        }
        requireWellFormed(rels, relsName);
    }
    if (parts.sheet.isEmpty())
        unreadable(QStringLiteral("the part of %1 is not named.").arg(where));
    if (!hasPart(zip, parts.sheet))
        unreadable(QStringLiteral("it has no part %1 for %2.").arg(parts.sheet, where));
    // Falls back to the customary name when no relationship points to the shared strings. If that
    // part is absent as well, the name stays empty and sharedStrings() returns an empty list.
    if (parts.sharedStrings.isEmpty() && hasPart(zip, QStringLiteral("xl/sharedStrings.xml")))
        parts.sharedStrings = QStringLiteral("xl/sharedStrings.xml");
    return parts;
}

// The text of each shared string; phonetic runs are not part of the text.
QStringList sharedStrings(zip_t* zip, const QString& name)
{
    // Cells refer to these strings by position, so the list must keep the part's order and have
    // one entry for each "si" element.
    QStringList strings;
    if (name.isEmpty())
        return strings;
    if (!hasPart(zip, name))
        unreadable(QStringLiteral("it has no part %1 for its shared strings.").arg(name));
    QXmlStreamReader xml(part(zip, name));
    QString current;
    // How many phonetic runs are open; text is collected only at 0.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // An item may split its text into several formatted runs, each with its own "t"; they
            // are joined until the item ends.
            if (xml.name() == u"si")
                current.clear();
            else if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                current += xml.readElementText();
        } else if (xml.isEndElement()) {
            // Appended even when empty, as skipping an item would shift the index of those after
            // it.
            if (xml.name() == u"si")
                strings.append(current);
            else if (xml.name() == u"rPh")
                --phonetic;
        }
    }
    requireWellFormed(xml, name);
    return strings;
}

// The column index (A = 0) of a cell reference such as "C12"; -1 when it is none.
qsizetype columnOf(QStringView reference)
{
    // Letters are digits of a base-26 number with A = 1 and no zero. "AB12" gives 1 * 26 + 2 = 28,
    // so index 27; "XFD1" gives 24 * 676 + 6 * 26 + 4 = 16384, so index 16383, the last allowed.
    qsizetype column = 0;
    qsizetype letters = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
        // Stopping at the fourth letter also keeps a very long reference from overflowing the
        // number.
        if (++letters > 3)
            return -1;
    }
    // Refuses a reference with no letters ("12"), one with nothing after them ("C") and a column
    // past the last.
    if (letters == 0 || letters == reference.size() || column > kMaxColumns)
        return -1;
    for (const QChar c : reference.mid(letters)) {
        if (!c.isDigit())
            return -1;
    }
    return column - 1;
}

// Walks the sheet in one pass. A cell's reference, type and value are gathered between its start
// and end tags and stored at the end tag, when all of them are known. Cells outside a row are
// ignored.
QList<QStringList> sheetRows(zip_t* zip, const QString& name, const QStringList& strings, const QString& where)
{
    QList<QStringList> rows;
    QXmlStreamReader xml(part(zip, name));
    bool inRow = false;
    QStringList row;
    QString reference;
    QString type;
    QString value;
    qsizetype column = 0;
    qsizetype nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto element = xml.name();
            if (element == u"row") {
                inRow = true;
                row.clear();
                nextColumn = 0;
            } else if (element == u"c" && inRow) {
                reference = xml.attributes().value(QLatin1String("r")).toString();
                type = xml.attributes().value(QLatin1String("t")).toString();
                value.clear();
                // The reference is optional: a cell without one stands right after the cell before
                // it, or in column A at the start of a row.
                column = reference.isEmpty() ? nextColumn : columnOf(reference);
                // The upper bound matters for a cell without a reference that follows one in the
                // last column, where nextColumn is 16384. It also limits how far a row can be
                // padded.
                if (column < 0 || column >= kMaxColumns)
                    unreadable(QStringLiteral("the cell reference \"%1\" of %2 is not valid.").arg(reference, where));
            } else if (element == u"v" && inRow) {
                value = xml.readElementText();
            } else if (element == u"t" && inRow && type == u"inlineStr") {
                // Added rather than assigned, because inline text may come in several runs.
                value += xml.readElementText();
            }
        } else if (xml.isEndElement()) {
            const auto element = xml.name();
            if (element == u"c" && inRow) {
                QString text = value;
                // The value is a position in the shared strings here. An empty or non-numeric one
                // is refused like one out of range, so the lookup below stays within the list.
                // Types not handled here keep the value as stored.
                if (type == u"s") {
                    bool ok = false;
                    const qsizetype index = value.trimmed().toLongLong(&ok);
                    if (!ok || index < 0 || index >= strings.size()) {
                        unreadable(QStringLiteral("the cell %1 of %2 names shared string \"%3\", which it does not hold.")
                                       .arg(reference, where, value));
                    }
                    text = strings.at(index);
                } else if (type == u"b") {
                    text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                }
                // Fills the columns the row left out: after cells in A and B, one in E first adds
                // two empty texts for C and D. Nothing is added after the last cell, so rows can
                // differ in length.
                while (row.size() < column)
                    row.append(QString());
                // Reached when a cell names a column already filled, as with a repeated reference;
                // the later cell wins.
                if (column < row.size())
                    row[column] = text;
                else
                    row.append(text);
                nextColumn = column + 1;
            } else if (element == u"row") {
                inRow = false;
                // A row element without cells still adds an empty row.
                rows.append(row);
            }
        }
    }
    requireWellFormed(xml, name);
    return rows;
}

// The archive of a workbook's bytes, refused when too large or in the older format.
Archive openWorkbook(const QByteArray& bytes)
{
    // Both refusals come before libzip sees the bytes, so an old workbook gets its own message
    // instead of the one for a file that is no zip archive.
    requireReadableFileSize(bytes.size());
    // The 1 taken off leaves out the terminating zero, which is not part of the signature.
    if (bytes.startsWith(QByteArrayView(kCompoundFileSignature, sizeof kCompoundFileSignature - 1)))
        throw Error(kOldExcelFormatMessage);
    return openArchive(bytes);
}

QList<QStringList> rowsOf(zip_t* zip, const SheetEntry& sheet, const QString& where)
{
    const WorkbookParts parts = workbookParts(zip, sheet, where);
    const QStringList strings = sharedStrings(zip, parts.sharedStrings);
    return sheetRows(zip, parts.sheet, strings, where);
}

} // namespace

QList<QStringList> readFirstXlsxSheet(const QByteArray& bytes)
{
    const Archive archive = openWorkbook(bytes);
    const QList<SheetEntry> sheets = workbookSheets(archive.get());
    if (sheets.isEmpty())
        unreadable(QStringLiteral("it has no sheet."));
    return rowsOf(archive.get(), sheets.first(), QStringLiteral("its first sheet"));
}

// Reads only the workbook part, so a name can be listed here for a sheet that later fails to open.
QStringList xlsxSheetNames(const QByteArray& bytes)
{
    const Archive archive = openWorkbook(bytes);
    QStringList names;
    for (const SheetEntry& sheet : workbookSheets(archive.get()))
        names.append(sheet.name);
    return names;
}

QList<QStringList> readXlsxSheet(const QByteArray& bytes, const QString& sheetName)
{
    const Archive archive = openWorkbook(bytes);
    for (const SheetEntry& sheet : workbookSheets(archive.get())) {
        // The name must match exactly, letter case included; of two sheets with the same name the
        // first is read.
        if (sheet.name == sheetName)
            return rowsOf(archive.get(), sheet, QStringLiteral("its sheet \"%1\"").arg(sheetName));
    }
    unreadable(QStringLiteral("it has no sheet \"%1\".").arg(sheetName));
}

} // namespace ravelin
