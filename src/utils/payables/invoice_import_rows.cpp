/*
 * Turns the bytes of a CSV file into invoice rows ready for preview. readImportSheet first splits
 * the file into headers and lines, throwing when there is nothing usable; readImportRows then
 * applies the chosen column mapping and reads each cell through the small parsers for dates, money
 * and paid marks. A bad line does not stop the import: it is either reported as refused or passed
 * over. Amounts are held in whole pence with VAT included.
 */
#include "utils/payables/invoice_import_rows.h"

#include "platform/error.h"
#include "platform/ids.h"
#include "utils/export_service/csv_text.h"
#include "utils/money_text.h"
#include "utils/imported_money.h"

#include <QLocale>

#include <cstdlib>

namespace ravelin {

namespace {

// VAT at 20 % of a net amount, in pence, rounded half up.
qint64 importVatOf(qint64 netPence) { return (netPence * 20 + 50) / 100; }

// The difference must exceed this to warn: 50 pence off passes, 51 does not.
constexpr qint64 kVatTolerancePence = 50;

// Blank cells become no value, so an optional field holds either real text or nothing.
std::optional<QString> importTextOf(const QString& cell)
{
    const QString trimmed = cell.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

const QStringList& importFieldKeys()
{
    static const QStringList keys = {import_field::kSupplier, import_field::kDate, import_field::kAmount,
        import_field::kInvoiceNo, import_field::kDueDate, import_field::kPaid, import_field::kPaymentDate,
        import_field::kPaymentRef, import_field::kVatAmount, import_field::kNotes};
    return keys;
}

bool isRequiredImportField(const QString& key)
{
    return key == import_field::kSupplier || key == import_field::kDate || key == import_field::kAmount;
}

QString paidDefaultLabel(PaidDefault choice)
{
    switch (choice) {
    case PaidDefault::allOutstanding: return QStringLiteral("All outstanding");
    case PaidDefault::allPaid: return QStringLiteral("All paid");
    case PaidDefault::dateBased: return QStringLiteral("Date-based (invoice date before today = paid)");
    }
    return {};
}

ImportSheet readImportSheet(const QByteArray& bytes)
{
    if (bytes.trimmed().isEmpty())
        throw Error(QStringLiteral("The file is empty."));
    // Plain CSV text has no zero bytes, while binary files and UTF-16 text commonly do, so these
    // are turned away before parsing.
    if (bytes.contains('\0'))
        throw Error(QStringLiteral("The file is not a CSV text file."));
    QList<QStringList> rows = readCsvFile(bytes);
    // Blank lines go before the size test, so a header followed by empty rows counts as having no
    // invoices.
    rows.removeIf([](const QStringList& row) {
        return std::all_of(row.cbegin(), row.cend(), [](const QString& cell) { return cell.trimmed().isEmpty(); });
    });
    if (rows.size() < 2)
        throw Error(QStringLiteral("The file has no invoice lines below its header."));
    ImportSheet sheet;
    // takeFirst runs once and removes the header, leaving only invoice lines to move into the
    // sheet. Headers are trimmed, so a mapping has to name them in trimmed form.
    for (const QString& header : rows.takeFirst())
        sheet.headers.append(header.trimmed());
    sheet.rows = std::move(rows);
    return sheet;
}

// Anything not in the list, a blank cell included, reads as not paid.
bool isPaidCell(const QString& cell)
{
    static const QStringList yes = {QStringLiteral("yes"), QStringLiteral("y"), QStringLiteral("paid"),
        QStringLiteral("true"), QStringLiteral("1"), QStringLiteral("p")};
    return yes.contains(cell.trimmed(), Qt::CaseInsensitive);
}

std::optional<QDateTime> importDateOf(const QString& cell)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The first format that fits wins, and those with slashes put the day first: 03/04/2025 is 3
    // April.
    static const QStringList formats = {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy"),
        QStringLiteral("dd/MM/yy"), QStringLiteral("d/M/yy"), QStringLiteral("dd-MM-yyyy"), QStringLiteral("d-M-yyyy"),
        QStringLiteral("dd.MM.yyyy"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("d MMM yyyy"),
        QStringLiteral("dd MMM yyyy"), QStringLiteral("d MMM yy")};
    // A fixed locale reads English month names whatever the system's language.
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // A time after the date (a spreadsheet's "31/03/2025 00:00") is dropped.
    QStringList candidates = {text};
    const qsizetype lastSpace = text.lastIndexOf(QLatin1Char(' '));
    // The colon tells a time from the year in "3 Mar 2025", which must not be cut off. The whole
    // text is still tried first.
    if (lastSpace > 0 && text.mid(lastSpace).contains(QLatin1Char(':')))
        candidates.append(text.left(lastSpace));
    for (const QString& candidate : candidates) {
        for (const QString& format : formats) {
            // QLocale reads a two-digit year as 19yy, so 05/06/24 arrives as 1924 and is moved on
            // to 2024 below.
            QDate date = english.toDate(candidate, format);
            if (!date.isValid())
                continue;
            // Two-digit years are this century's.
            if (format.endsWith(QStringLiteral("yy")) && !format.endsWith(QStringLiteral("yyyy")) && date.year() < 2000)
                date = date.addYears(100);
            return QDateTime(date, QTime(0, 0), Qt::LocalTime);
        }
    }
    return std::nullopt;
}

// Gives pence or the reason for refusing the cell. The row reader goes by the reason's text to
// choose between reporting the line and passing over it.
ImportAmount importPenceOf(const QString& cell)
{
    const imported_money::Reading read = imported_money::read(cell);
    if (!read.amount)
        return {std::nullopt, read.refusal};
    if (const std::optional<qint64> pence = imported_money::penceOf(*read.amount))
        return {pence, QString()};
    return {std::nullopt,
        QStringLiteral("\"") + cell.trimmed() + QStringLiteral("\" is not an amount: it has more than whole pence.")};
}

QString RefusedImportRow::text() const { return QStringLiteral("Row %1: %2").arg(row).arg(reason); }

ImportRowsRead readImportRows(const ImportSheet& sheet, const ImportReading& reading)
{
    QMap<QString, qsizetype> column;
    for (auto it = reading.mapping.cbegin(); it != reading.mapping.cend(); ++it) {
        // Fields left unmapped and unknown keys are ignored.
        if (it.value().isEmpty() || !importFieldKeys().contains(it.key()))
            continue;
        const qsizetype at = sheet.headers.indexOf(it.value());
        // A mapping to a header the sheet lacks gives an empty result for the whole sheet, as does
        // a required field without a column below. With repeated headers the first is used.
        if (at < 0)
            return {};
        column.insert(it.key(), at);
    }
    for (const QString& key : importFieldKeys()) {
        if (isRequiredImportField(key) && !column.contains(key))
            return {};
    }
    ImportRowsRead read;
    for (qsizetype at = 0; at < sheet.rows.size(); ++at) {
        const QStringList& line = sheet.rows.at(at);
        const auto cell = [&](const QString& key) -> QString {
            // A line can be shorter than the header; its missing cells read as empty.
            const qsizetype at = column.value(key, -1);
            return at >= 0 && at < line.size() ? line[at] : QString();
        };
        ImportRow row;
        row.csvSupplierName = cell(import_field::kSupplier).trimmed();
        const std::optional<QDateTime> invoiceDate = importDateOf(cell(import_field::kDate));
        const ImportAmount gross = importPenceOf(cell(import_field::kAmount));
        const ImportAmount vatCell = column.contains(import_field::kVatAmount) ? importPenceOf(cell(import_field::kVatAmount))
                                                                               : ImportAmount{};
        // The amount's refusal comes before the VAT's, so a line is reported once, with one
        // reason.
        if (const QString& refusal = gross.refusal.isEmpty() ? vatCell.refusal : gross.refusal; !refusal.isEmpty()) {
            // The index starts at 0 below the header, which counts as row 1, so the first invoice
            // line is row 2.
            read.refused.append({at + 2, refusal});
            continue;
        }
        const std::optional<qint64>& amount = gross.pence;
        // A line without a supplier, a readable date or an amount above zero is in neither list.
        if (row.csvSupplierName.isEmpty() || !invoiceDate || !amount || *amount <= 0)
            continue;
        row.invoiceDate = *invoiceDate;
        const std::optional<qint64>& vat = vatCell.pence;
        // The net serves only the VAT check. With VAT included, 120.00 and VAT of 20.00 keep 12000
        // pence and leave a net of 10000. Otherwise the amount is itself the net, and 100.00
        // without a VAT figure becomes 12000 pence at the assumed 20 %.
        qint64 net = *amount;
        if (reading.amountsIncludeVat) {
            row.amountPence = *amount;
            if (vat)
                net = *amount - *vat;
        } else {
            row.amountPence = *amount + (vat ? *vat : importVatOf(*amount));
        }
        if (vat) {
            // VAT of 15.00 on a net of 100.00 is 500 pence from the expected 20.00, so it warns.
            // The warning does not keep the row out.
            const qint64 expected = importVatOf(net);
            if (std::llabs(*vat - expected) > kVatTolerancePence)
                row.warning = QStringLiteral("Unusual VAT £") + money::decimals(*vat) + QStringLiteral(" — expected ~£")
                    + money::decimals(expected);
        }
        row.invoiceNumber = importTextOf(cell(import_field::kInvoiceNo));
        row.dueDate = importDateOf(cell(import_field::kDueDate));
        row.paymentDate = importDateOf(cell(import_field::kPaymentDate));
        row.paymentReference = importTextOf(cell(import_field::kPaymentRef));
        row.notes = importTextOf(cell(import_field::kNotes));
        // The first source available decides. A mapped paid column settles it alone, even when its
        // cell is blank and a payment date is given. Next, any text in the payment date cell means
        // paid, even if it cannot be read as a date. Only then does the default apply; by date, an
        // invoice dated today is still outstanding.
        if (column.contains(import_field::kPaid))
            row.paid = isPaidCell(cell(import_field::kPaid));
        else if (column.contains(import_field::kPaymentDate) && !cell(import_field::kPaymentDate).trimmed().isEmpty())
            row.paid = true;
        else if (reading.paidDefault == PaidDefault::allPaid)
            row.paid = true;
        else if (reading.paidDefault == PaidDefault::dateBased)
            row.paid = row.invoiceDate.date() < reading.today;
        // The ids are made here, ahead of matching, because a claimed bank line is recorded under
        // its row's invoice id. Reading the sheet again gives new ids.
        row.invoiceId = platform::uuidV4();
        row.paymentId = platform::uuidV4();
        read.rows.append(std::move(row));
    }
    return read;
}

} // namespace ravelin
