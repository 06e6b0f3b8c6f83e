/*
 * Cuts a payment file into records and named fields by fixed column tables. Each line's opening
 * characters choose its table, its length is checked against that table, and only then are the
 * fields sliced out. The tables are built once, on first use, and shared by later calls.
 */
#include "support/bacs_file_reader.h"

#include <stdexcept>

namespace ravelin::test {

namespace {

struct BacsColumn {
    const char* name;
    int position;
    int width;
};

struct BacsTable {
    // The text a record must start with, except for "credit", which serves as a name for records
    // without a label.
    const char* label;
    int length;
    QList<BacsColumn> columns;
};

// The payroll's record tables: position from 1, width, what the field holds.
const QList<BacsTable>& bacsTables()
{
    // Credit must stay last, as the lookup falls back on the last table. Columns follow one
    // another without gaps up to the record's length: credit's blanks start at 84 and fill 17,
    // ending at 100.
    static const QList<BacsTable> tables{
        {"VOL1", 74, {{"label", 1, 4}, {"serviceUser", 5, 6}, {"blanks", 11, 63}, {"end", 74, 1}}},
        {"HDR1", 74, {{"label", 1, 5}, {"serviceUser", 6, 6}, {"fileId", 12, 11}, {"blanks", 23, 40}, {"date", 63, 6}, {"end", 69, 6}}},
        {"EOF1", 74, {{"label", 1, 5}, {"serviceUser", 6, 6}, {"fileId", 12, 11}, {"blanks", 23, 40}, {"date", 63, 6}, {"end", 69, 6}}},
        {"HDR2", 100, {{"label", 1, 5}, {"blanks", 6, 95}}},
        {"EOF2", 100, {{"label", 1, 5}, {"blanks", 6, 95}}},
        {"UHL1", 45, {{"label", 1, 5}, {"date", 6, 6}, {"serviceUser", 12, 6}, {"blanks", 18, 17}, {"end", 35, 11}}},
        {"UTL1", 100, {{"label", 1, 4}, {"count", 5, 7}, {"total", 12, 11}, {"blanks", 23, 78}}},
        {"credit", 100,
            {{"sortCode", 1, 6}, {"account", 7, 8}, {"code", 15, 2}, {"originSortCode", 17, 6}, {"originAccount", 23, 8},
                {"serviceUser", 31, 6}, {"reference", 37, 18}, {"amount", 55, 11}, {"name", 66, 18}, {"blanks", 84, 17}}},
    };
    return tables;
}

const BacsTable& tableFor(const QString& record)
{
    for (const BacsTable& table : bacsTables()) {
        if (record.startsWith(QLatin1String(table.label)))
            return table;
    }
    return bacsTables().last();
}

} // namespace

QList<BacsRecord> readBacsFile(const QString& content)
{
    // Splitting would otherwise leave an empty last record, reported as a credit record of 0
    // characters. Empty content gets that length error too.
    if (content.endsWith(QStringLiteral("\r\n")))
        throw std::runtime_error("the file ends with a line end");
    QList<BacsRecord> records;
    for (const QString& text : content.split(QStringLiteral("\r\n"))) {
        const BacsTable& table = tableFor(text);
        if (text.size() != table.length) {
            throw std::runtime_error(QStringLiteral("record %1 (%2) is %3 characters, not %4")
                                         .arg(records.size() + 1)
                                         .arg(QLatin1String(table.label))
                                         .arg(text.size())
                                         .arg(table.length)
                                         .toStdString());
        }
        BacsRecord record{QLatin1String(table.label), text, {}};
        // Positions count from 1 and mid from 0: amount, at 55 and 11 wide, is mid(54, 11).
        // Padding is kept.
        for (const BacsColumn& column : table.columns)
            record.fields.insert(QLatin1String(column.name), text.mid(column.position - 1, column.width));
        records.append(record);
    }
    return records;
}

} // namespace ravelin::test
