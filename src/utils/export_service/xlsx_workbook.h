#pragma once

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>

#include <optional>
#include <variant>

namespace ravelin {

// One cell of a worksheet: text (always a text cell, never a formula, whatever it
// begins with), a number, or empty; bold, and filled with a solid colour, as asked.
struct XlsxCell {
    std::variant<std::monostate, QString, double> value;
    bool bold = false;
    std::optional<QRgb> fill; // 0xRRGGBB

    static XlsxCell text(QString text, bool bold = false) { return {std::move(text), bold, std::nullopt}; }
    static XlsxCell number(double number, bool bold = false) { return {number, bold, std::nullopt}; }

    bool operator==(const XlsxCell&) const = default;
};

// A worksheet: its name and its rows from row 1, each row's cells from column A.
struct XlsxSheet {
    QString name;
    QList<QList<XlsxCell>> rows;

    bool operator==(const XlsxSheet&) const = default;
};

// The workbook of these sheets, in this order, as the bytes of an XLSX file. Throws
// ravelin::Error when the spreadsheet writer fails.
QByteArray xlsxBytes(const QList<XlsxSheet>& sheets);

} // namespace ravelin
