#pragma once

#include <QList>
#include <QString>

#include <variant>

namespace ravelin {

// One cell of a CSV row: text the program wrote itself, text that came from outside
// (a product title, a customer's name, a supplier's reference), a whole number, a real
// number, or absent.
class CsvCell {
public:
    CsvCell() = default;
    CsvCell(QString text) : value_(std::move(text)) {}
    CsvCell(const char* text) : value_(QString::fromUtf8(text)) {}
    CsvCell(int number) : value_(qint64(number)) {}
    CsvCell(qint64 number) : value_(number) {}
    CsvCell(double number) : value_(number) {}

    // Text from outside the program. A spreadsheet runs a cell that begins with "=",
    // "+", "-", "@", a tab or a carriage return as a formula, so such text is written
    // with a leading "'".
    static CsvCell outside(QString text);

    // The cell as written, before quoting.
    QString text() const;

    bool operator==(const CsvCell&) const = default;

private:
    struct Outside {
        QString text;
        bool operator==(const Outside&) const = default;
    };
    std::variant<std::monostate, QString, Outside, qint64, double> value_;
};

using CsvRow = QList<CsvCell>;

// The one CSV dialect of every file the program writes: rows joined by "\r\n" with no
// line end after the last; cells joined by ","; a cell quoted only when it holds a
// comma, a double quote, a carriage return or a line feed, its double quotes doubled;
// whole numbers as digits, real numbers in their shortest exact form with at least one
// decimal (3.0, 2.5, 1e+21), absent cells as "null".
QString rowsToCsv(const QList<CsvRow>& rows);

// A real number as the CSV writes it.
QString csvNumber(double value);

} // namespace ravelin
