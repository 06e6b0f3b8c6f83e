/*
 * Turns an invoice reading into a map of plain values and back. The result's toJson and fromJson
 * handle the header fields and hand each line to the line type's own pair. Both directions spell
 * out the same keys, so a key changed in one must change in the other or its value reads back as
 * absent. An absent optional is written as null, and dates go through the helpers here, as text.
 */
#include "models/suppliers/invoice_extract_result.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {

// Tests whether a number is there, not its size: an abv of 0 is written as 0, and only an absent
// one as null.
QVariant nullableNumber(const std::optional<double>& value) { return value ? QVariant(*value) : QVariant::fromValue(nullptr); }

QVariant nullableWhole(const std::optional<qint64>& value) { return value ? QVariant(*value) : QVariant::fromValue(nullptr); }

QVariant nullableDate(const std::optional<QDate>& value)
{
    // A date is written as the start of its local day, so 5 March 2024 becomes
    // 2024-03-05T00:00:00.000.
    return value ? QVariant(stored::isoText(value->startOfDay())) : QVariant::fromValue(nullptr);
}

// Gives none where the checked readers would throw: a missing key, a null, a number and unreadable
// text all read as no date.
std::optional<QDate> dateOf(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    // The date is taken as written, with no shift to local time: 2024-03-05T23:30:00Z stays 5
    // March in every zone.
    QDate date = QDateTime::fromString(text, Qt::ISODateWithMs).date();
    if (!date.isValid())
        date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace

QVariantMap InvoiceExtractLine::toJson() const
{
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("code"), stored::nullable(code)},
        {QStringLiteral("casePrice"), casePrice},
        {QStringLiteral("qty"), qty},
        {QStringLiteral("rawQty"), nullableNumber(rawQty)},
        {QStringLiteral("unitOfIssue"), stored::nullable(unitOfIssue)},
        {QStringLiteral("packSize"), nullableWhole(packSize)},
        {QStringLiteral("unitSize"), stored::nullable(unitSize)},
        {QStringLiteral("abv"), nullableNumber(abv)},
    };
}

InvoiceExtractLine InvoiceExtractLine::fromJson(const QVariantMap& map)
{
    // An absent price or quantity becomes 0 and is written back as 0, so the difference is lost
    // after one round trip. The optional fields stay absent.
    InvoiceExtractLine line;
    line.name = stored::checkedText(map, QStringLiteral("name")).value_or(QString());
    line.code = stored::checkedText(map, QStringLiteral("code"));
    line.casePrice = stored::checkedPounds(map, QStringLiteral("casePrice")).value_or(0);
    line.qty = stored::checkedWhole(map, QStringLiteral("qty")).value_or(0);
    // The pounds reader serves here, and for abv below, as the reader of a number that may have a
    // fraction.
    line.rawQty = stored::checkedPounds(map, QStringLiteral("rawQty"));
    line.unitOfIssue = stored::checkedText(map, QStringLiteral("unitOfIssue"));
    line.packSize = stored::checkedWhole(map, QStringLiteral("packSize"));
    line.unitSize = stored::checkedText(map, QStringLiteral("unitSize"));
    line.abv = stored::checkedPounds(map, QStringLiteral("abv"));
    return line;
}

InvoiceExtractResult InvoiceExtractResult::failed()
{
    InvoiceExtractResult result;
    result.extractionFailed = true;
    return result;
}

InvoiceExtractResult InvoiceExtractResult::withDiagnostic(const QString& text) const
{
    // The lines and the failed flag are kept, so failed().withDiagnostic(text) is still a failed
    // reading, now with its reason.
    InvoiceExtractResult copy = *this;
    copy.diagnostic = text;
    return copy;
}

QVariantMap InvoiceExtractResult::toJson() const
{
    QVariantList lineMaps;
    lineMaps.reserve(lines.size());
    for (const InvoiceExtractLine& line : lines)
        lineMaps.append(line.toJson());
    return {
        {QStringLiteral("invoiceNumber"), stored::nullable(invoiceNumber)},
        {QStringLiteral("invoiceDate"), nullableDate(invoiceDate)},
        {QStringLiteral("dueDate"), nullableDate(dueDate)},
        {QStringLiteral("totalGross"), nullableNumber(totalGross)},
        {QStringLiteral("totalVat"), nullableNumber(totalVat)},
        {QStringLiteral("totalNet"), nullableNumber(totalNet)},
        {QStringLiteral("supplierName"), stored::nullable(supplierName)},
        {QStringLiteral("lines"), lineMaps},
        {QStringLiteral("extractionFailed"), extractionFailed},
        {QStringLiteral("diagnostic"), stored::nullable(diagnostic)},
    };
}

InvoiceExtractResult InvoiceExtractResult::fromJson(const QVariantMap& map)
{
    InvoiceExtractResult result;
    result.invoiceNumber = stored::checkedText(map, QStringLiteral("invoiceNumber"));
    result.invoiceDate = dateOf(map, QStringLiteral("invoiceDate"));
    result.dueDate = dateOf(map, QStringLiteral("dueDate"));
    result.totalGross = stored::checkedPounds(map, QStringLiteral("totalGross"));
    result.totalVat = stored::checkedPounds(map, QStringLiteral("totalVat"));
    result.totalNet = stored::checkedPounds(map, QStringLiteral("totalNet"));
    result.supplierName = stored::checkedText(map, QStringLiteral("supplierName"));
    // A missing key gives an empty list and so no lines. An element that is not a map is skipped,
    // but a value of the wrong kind inside a line's map throws and ends the whole reading, header
    // included.
    for (const QVariant& line : map.value(QStringLiteral("lines")).toList()) {
        if (line.typeId() == QMetaType::QVariantMap)
            result.lines.append(InvoiceExtractLine::fromJson(line.toMap()));
    }
    result.extractionFailed = stored::checkedFlag(map, QStringLiteral("extractionFailed")).value_or(false);
    result.diagnostic = stored::checkedText(map, QStringLiteral("diagnostic"));
    return result;
}

} // namespace ravelin
