#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace ravelin::test {

// One cell of a spreadsheet read back: whether it holds text, a number or a formula, its
// value, and its look (bold, the ARGB of a solid fill, "" without one).
struct ReadCell {
    enum class Kind { text, number, formula, blank };
    Kind kind = Kind::blank;
    QString text;
    double number = 0;
    bool bold = false;
    QString fill;
};

// One sheet read back: its name and its cells by reference ("A1").
struct ReadSheet {
    QString name;
    QMap<QString, ReadCell> cells;

    // The cell at the reference; a blank one when the sheet has none there.
    ReadCell at(const QString& reference) const { return cells.value(reference); }
};

// The sheets of an XLSX file in the workbook's order, read with libzip and
// QXmlStreamReader. Throws std::runtime_error when the bytes are no readable workbook.
QList<ReadSheet> readXlsx(const QByteArray& bytes);

} // namespace ravelin::test
