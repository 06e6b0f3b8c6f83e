#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// An invoice as the AI reader read it: its header and lines. Values, stored in the
// invoice import draft in their map form and read by the service-invoice upload.
namespace ravelin {

// One line of an invoice as read.
struct InvoiceExtractLine {
    QString name;
    std::optional<QString> code;
    // The unit price exactly as printed: of a case for a line sold by the case, of a
    // bottle for one sold by the single.
    double casePrice = 0;
    // The quantity as printed, to the nearest whole number (halves away from zero).
    qint64 qty = 0;
    // The number read, before rounding.
    std::optional<double> rawQty;
    // "Cases", "Singles" or another text the reader gave.
    std::optional<QString> unitOfIssue;
    std::optional<qint64> packSize;
    std::optional<QString> unitSize;
    std::optional<double> abv;

    bool operator==(const InvoiceExtractLine&) const = default;

    // Every key written, absent values as null.
    QVariantMap toJson() const;
    // Numbers of either kind (whole ones cut toward zero); absent "name" reads as "",
    // absent "casePrice" and "qty" as 0. Throws ravelin::Error for a value of another
    // kind.
    static InvoiceExtractLine fromJson(const QVariantMap& map);
};

struct InvoiceExtractResult {
    std::optional<QString> invoiceNumber;
    std::optional<QDate> invoiceDate;
    std::optional<QDate> dueDate;
    // Pounds: the total payable with VAT, the VAT, and the amount before VAT.
    std::optional<double> totalGross;
    std::optional<double> totalVat;
    std::optional<double> totalNet;
    std::optional<QString> supplierName;
    QList<InvoiceExtractLine> lines;
    // Nothing usable was read.
    bool extractionFailed = false;
    // One line of plain text saying what the reading did.
    std::optional<QString> diagnostic;

    bool operator==(const InvoiceExtractResult&) const = default;

    // Nothing read, marked failed, without a diagnostic.
    static InvoiceExtractResult failed();
    InvoiceExtractResult withDiagnostic(const QString& text) const;

    // Every key written, absent values as null; dates as local ISO-8601 text with
    // milliseconds and no zone.
    QVariantMap toJson() const;
    // Dates read only from text; "lines" that are not maps are passed over; absent
    // "extractionFailed" reads as false. Throws ravelin::Error for a value of another
    // kind.
    static InvoiceExtractResult fromJson(const QVariantMap& map);
};

} // namespace ravelin
