/*
 * Reads an XLSX workbook from memory into cells keyed by their reference. readXlsx() opens the
 * bytes as a read-only zip archive and loads the shared strings and cell formats first, because
 * cells point into both by index; it then reads the sheets in workbook order. Each part is
 * unpacked whole by entry() and streamed through an XML reader. A missing part throws, except the
 * shared strings, which a workbook may do without.
 */
#include "support/xlsx_sheets.h"

#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace ravelin::test {

namespace {

// Closes the archive on every way out of readXlsx(), exceptions included. Discarding is enough, as
// nothing is written.
struct Archive {
    zip_t* zip = nullptr;
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
};

QByteArray entry(zip_t* zip, const QString& name)
{
    const QByteArray path = name.toUtf8();
    zip_stat_t stat;
    if (zip_stat(zip, path.constData(), 0, &stat) != 0)
        throw std::runtime_error("the workbook has no " + path.toStdString());
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(zip, path.constData(), 0), zip_fclose);
    if (!file)
        throw std::runtime_error("cannot open " + path.toStdString());
    QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
    // A short read and the -1 of a failed one both differ from the unpacked size, so this one test
    // catches both.
    if (zip_fread(file.get(), data.data(), stat.size) != zip_int64_t(stat.size))
        throw std::runtime_error("cannot read " + path.toStdString());
    return data;
}

QStringList sharedStrings(zip_t* zip)
{
    QStringList strings;
    // Without this part the list is empty, and a cell that points into it reads as empty text.
    if (zip_name_locate(zip, "xl/sharedStrings.xml", 0) < 0)
        return strings;
    QXmlStreamReader xml(entry(zip, QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        // Formatted text is split into runs with a t element each: runs "Ab" and "c" in one si
        // become "Abc". Appending once per si, even for an empty one, keeps the list in step with
        // the indexes cells use.
        if (xml.isStartElement() && xml.name() == u"si")
            current.clear();
        else if (xml.isStartElement() && xml.name() == u"t")
            current += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == u"si")
            strings.append(current);
    }
    return strings;
}

struct Look {
    bool bold = false;
    QString fill;
};

// The look of each cell format, by its index.
QList<Look> looks(zip_t* zip)
{
    QXmlStreamReader xml(entry(zip, QStringLiteral("xl/styles.xml")));
    QList<bool> boldFonts;
    QList<QString> fills;
    QList<Look> result;
    // The list entered last. An xf occurs under both cellStyleXfs and cellXfs, but a cell's index
    // counts only those in cellXfs, so the others must not be added to the result.
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == u"fonts" || name == u"fills" || name == u"cellXfs" || name == u"cellStyleXfs")
            section = name.toString();
        else if (name == u"font" && section == u"fonts")
            boldFonts.append(false);
        else if (name == u"b" && section == u"fonts" && !boldFonts.isEmpty())
            boldFonts.last() = true;
        else if (name == u"patternFill" && section == u"fills")
            fills.append(QString());
        else if (name == u"fgColor" && section == u"fills" && !fills.isEmpty())
            fills.last() = xml.attributes().value(QLatin1String("rgb")).toString();
        else if (name == u"xf" && section == u"cellXfs") {
            // A missing attribute counts as 0, the first entry. An index past the end of a list
            // gives not bold or no fill.
            const int font = xml.attributes().value(QLatin1String("fontId")).toInt();
            const int fill = xml.attributes().value(QLatin1String("fillId")).toInt();
            result.append({boldFonts.value(font), fills.value(fill)});
        }
    }
    return result;
}

// Sheet names and their part names, in the workbook's order.
QList<std::pair<QString, QString>> sheetParts(zip_t* zip)
{
    // The workbook gives each sheet a relationship id only; this table leads from the id to the
    // part that holds the cells.
    QHash<QString, QString> targets;
    QXmlStreamReader rels(entry(zip, QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == u"Relationship")
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), rels.attributes().value(QLatin1String("Target")).toString());
    }
    QList<std::pair<QString, QString>> parts;
    QXmlStreamReader xml(entry(zip, QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"sheet")
            continue;
        QString id;
        // Matched by local name, so the namespace prefix of the relationship id does not matter.
        // The sheetId attribute has another local name and is passed over.
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
            if (attribute.name() == u"id")
                id = attribute.value().toString();
        }
        // "worksheets/sheet1.xml" is relative to the workbook and becomes
        // "xl/worksheets/sheet1.xml". "/xl/worksheets/sheet1.xml" only loses its slash, since
        // names in the archive have none.
        QString target = targets.value(id);
        if (target.startsWith(u'/'))
            target = target.mid(1);
        else
            target = QStringLiteral("xl/") + target;
        parts.append({xml.attributes().value(QLatin1String("name")).toString(), target});
    }
    return parts;
}

ReadSheet readSheet(zip_t* zip, const QString& name, const QString& part, const QStringList& strings,
    const QList<Look>& styles)
{
    ReadSheet sheet{name, {}};
    QXmlStreamReader xml(entry(zip, part));
    QString reference;
    QString type;
    ReadCell cell;
    bool formula = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c") {
            reference = xml.attributes().value(QLatin1String("r")).toString();
            type = xml.attributes().value(QLatin1String("t")).toString();
            const Look look = styles.value(xml.attributes().value(QLatin1String("s")).toInt());
            // Starts every cell afresh, so a cell without a value stays blank and takes nothing
            // over from the one before.
            cell = ReadCell{ReadCell::Kind::blank, {}, 0, look.bold, look.fill};
            formula = false;
        } else if (xml.isStartElement() && xml.name() == u"f") {
            formula = true;
        } else if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t")) {
            const QString value = xml.readElementText();
            if (type == u"s") {
                cell.kind = ReadCell::Kind::text;
                // The value is an index here: "2" means the third shared string.
                cell.text = strings.value(value.toInt());
            } else if (type == u"str" || type == u"inlineStr") {
                cell.kind = ReadCell::Kind::text;
                cell.text = value;
            } else {
                cell.kind = ReadCell::Kind::number;
                cell.number = value.toDouble();
            }
        } else if (xml.isEndElement() && xml.name() == u"c") {
            // Set last, because the stored result in v has already made the kind text or number. A
            // formula with the stored result 5 ends as kind formula with number 5.
            if (formula)
                cell.kind = ReadCell::Kind::formula;
            sheet.cells.insert(reference, cell);
        }
    }
    // The reader also counts as at its end after an error, so without this test a broken sheet
    // would pass for a short one.
    if (xml.hasError())
        throw std::runtime_error("unreadable sheet " + part.toStdString());
    return sheet;
}

} // namespace

QList<ReadSheet> readXlsx(const QByteArray& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads straight from bytes, which must
    // therefore outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source)
        throw std::runtime_error("cannot read the bytes as a zip archive");
    Archive archive;
    archive.zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive.zip) {
        // An opened archive takes over the source; after a failed open it still belongs to this
        // function.
        zip_source_free(source);
        throw std::runtime_error("the bytes are no zip archive");
    }
    const QStringList strings = sharedStrings(archive.zip);
    const QList<Look> styles = looks(archive.zip);
    QList<ReadSheet> sheets;
    for (const auto& [name, part] : sheetParts(archive.zip))
        sheets.append(readSheet(archive.zip, name, part, strings, styles));
    return sheets;
}

} // namespace ravelin::test
