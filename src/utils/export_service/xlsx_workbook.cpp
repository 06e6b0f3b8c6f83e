/*
 * Writes worksheets to an XLSX file with libxlsxwriter in a temporary folder and returns the
 * file's bytes. A guard object owns the open workbook and the formats made for it, while the
 * function below feeds it cells row by row. The workbook must be closed before the file is read,
 * since libxlsxwriter puts the file together only then, and the folder must outlive both steps.
 */
#include "utils/export_service/xlsx_workbook.h"

#include "platform/error.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <utility>

namespace ravelin {

namespace {

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw Error(QStringLiteral("Could not write the spreadsheet: %1").arg(QString::fromUtf8(lxw_strerror(error))));
}

// The writer only writes files: the workbook is made in a folder of its own, read back
// and removed with it.
class Workbook {
public:
    explicit Workbook(const QByteArray& path, const QByteArray& folder) : folder_(folder)
    {
        lxw_workbook_options options{};
        // The writer's own temporary files go into the same folder, so they are removed with it.
        options.tmpdir = folder_.data();
        book_ = workbook_new_opt(path.constData(), &options);
        if (!book_)
            throw Error(QStringLiteral("Could not start the spreadsheet."));
    }
    // Does its work only when an exception leaves the workbook open: closing is also what frees
    // it. The result is ignored, because a destructor must not throw while another error is on its
    // way.
    ~Workbook()
    {
        if (book_)
            workbook_close(book_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_worksheet* addSheet(const QString& name)
    {
        // libxlsxwriter refuses a name that is too long, repeated or holds a forbidden character,
        // and returns null for it. The returned sheet belongs to the workbook.
        const QByteArray utf8 = name.toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(book_, utf8.constData());
        if (!sheet)
            throw Error(QStringLiteral("Could not add the sheet \"%1\" to the spreadsheet.").arg(name));
        return sheet;
    }

    // The cell's format, one per look; none for a plain cell.
    lxw_format* format(const XlsxCell& cell)
    {
        if (!cell.bold && !cell.fill)
            return nullptr;
        // The 1 added to the colour keeps a black fill apart from no fill: bold alone is key 1,
        // black fill alone is 2, black fill with bold is 3. The mask drops the alpha byte, so
        // colours differing only there share a format.
        const qint64 key = (cell.fill ? qint64(*cell.fill & 0xFFFFFF) + 1 : 0) * 2 + (cell.bold ? 1 : 0);
        if (lxw_format* known = formats_.value(key))
            return known;
        lxw_format* made = workbook_add_format(book_);
        if (cell.bold)
            format_set_bold(made);
        if (cell.fill) {
            format_set_pattern(made, LXW_PATTERN_SOLID);
            format_set_bg_color(made, *cell.fill & 0xFFFFFF);
        }
        formats_.insert(key, made);
        return made;
    }

    void close()
    {
        // The pointer is cleared first because workbook_close frees the workbook even when it
        // fails; otherwise the throw from check() would have the destructor free it again.
        check(workbook_close(std::exchange(book_, nullptr)));
    }

private:
    QByteArray folder_;
    lxw_workbook* book_ = nullptr;
    QHash<qint64, lxw_format*> formats_;
};

} // namespace

QByteArray xlsxBytes(const QList<XlsxSheet>& sheets)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw Error(QStringLiteral("Could not make a folder for the spreadsheet: %1").arg(folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("workbook.xlsx"));
    {
        Workbook book(QFile::encodeName(path), QFile::encodeName(folder.path()));
        for (const XlsxSheet& sheet : sheets) {
            lxw_worksheet* out = book.addSheet(sheet.name);
            for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
                const QList<XlsxCell>& cells = sheet.rows[r];
                for (qsizetype c = 0; c < cells.size(); ++c) {
                    const XlsxCell& cell = cells[c];
                    lxw_format* format = book.format(cell);
                    const auto row = lxw_row_t(r);
                    const auto column = lxw_col_t(c);
                    // An empty cell is written only when it has a format to show; a plain one
                    // needs no entry in the file.
                    if (const auto* text = std::get_if<QString>(&cell.value))
                        check(worksheet_write_string(out, row, column, text->toUtf8().constData(), format));
                    else if (const auto* number = std::get_if<double>(&cell.value))
                        check(worksheet_write_number(out, row, column, *number, format));
                    else if (format)
                        check(worksheet_write_blank(out, row, column, format));
                }
            }
        }
        // Closed explicitly so that a failed write is thrown, which the destructor could not do.
        book.close();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Could not read the spreadsheet back: %1").arg(file.errorString()));
    return file.readAll();
}

} // namespace ravelin
