#pragma once

#include "models/payables/bank_ledger_entry.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ravelin {

// The fields of a historic invoice list a column can be mapped to, by the keys the
// mapping is saved under; the first three are required.
namespace import_field {
inline const QString kSupplier = QStringLiteral("supplier");
inline const QString kDate = QStringLiteral("date");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kInvoiceNo = QStringLiteral("invoiceNo");
inline const QString kDueDate = QStringLiteral("dueDate");
inline const QString kPaid = QStringLiteral("paid");
inline const QString kPaymentDate = QStringLiteral("paymentDate");
inline const QString kPaymentRef = QStringLiteral("paymentRef");
inline const QString kVatAmount = QStringLiteral("vatAmount");
inline const QString kNotes = QStringLiteral("notes");
} // namespace import_field

// Every field key in the order the mapping step offers them.
const QStringList& importFieldKeys();
bool isRequiredImportField(const QString& key);

// What a row without a paid column, and without a payment date, is.
enum class PaidDefault { allOutstanding, allPaid, dateBased };
inline constexpr std::array<PaidDefault, 3> kPaidDefaults = {PaidDefault::allOutstanding, PaidDefault::allPaid, PaidDefault::dateBased};
// "All outstanding", "All paid", "Date-based (invoice date before today = paid)".
QString paidDefaultLabel(PaidDefault choice);

// A CSV file's header and its data lines.
struct ImportSheet {
    QStringList headers;
    QList<QStringList> rows;
};

// Reads a file of invoices: its first line is the header. Throws ravelin::Error with a
// message for the user for an empty file, one that is not text, a quote never closed,
// or a file without data lines.
ImportSheet readImportSheet(const QByteArray& bytes);

// How the file is read: each field key to the header of its column (the mapping as
// saved), whether amounts include VAT, the paid default and today.
struct ImportReading {
    QMap<QString, QString> mapping;
    bool amountsIncludeVat = true;
    PaidDefault paidDefault = PaidDefault::allOutstanding;
    QDate today;
};

// One invoice to import. It gets the ids of its invoice and of its payment when it is
// read, so that an import tried again writes the same documents.
struct ImportRow {
    QString invoiceId;
    QString paymentId;
    // The supplier as written in the file (plain text).
    QString csvSupplierName;
    std::optional<QString> invoiceNumber;
    QDateTime invoiceDate;
    std::optional<QDateTime> dueDate;
    // Gross pence payable, above 0.
    qint64 amountPence = 0;
    bool paid = false;
    std::optional<QDateTime> paymentDate;
    std::optional<QString> paymentReference;
    std::optional<QString> notes;
    // "Unusual VAT £x — expected ~£y" when the VAT column is more than 50p off 20 % of
    // the net amount.
    std::optional<QString> warning;

    // Set on leaving the supplier step: the supplier record's id and name.
    std::optional<QString> supplierId;
    QString supplierName;
    std::optional<BankLedgerEntry> bankMatch;
    bool include = true;

    // The resolved supplier's name, else the file's.
    QString shownSupplier() const { return supplierId ? supplierName : csvSupplierName; }
};

// A paid cell: "yes", "y", "paid", "true", "1" or "p", in any letter case.
bool isPaidCell(const QString& cell);
// A date cell in the forms lists are written in (day first: 31/03/2025, 31/3/25,
// 31-03-2025, 31.03.2025, 2025-03-31, 31 Mar 2025), at local midnight; none otherwise.
std::optional<QDateTime> importDateOf(const QString& cell);
// An amount cell in pence ("£1,234.50", "12.5"), read by the one rule for imported
// money; none for an empty cell, and a refusal with its reason for a cell that is no
// amount ("12,50") or holds more than whole pence.
struct ImportAmount {
    std::optional<qint64> pence;
    QString refusal;
};
ImportAmount importPenceOf(const QString& cell);

// A data line left out because its amount or VAT could not be read: its row number,
// counting the header as row 1 and leaving out blank lines, and why.
struct RefusedImportRow {
    qsizetype row = 0;
    QString reason;

    bool operator==(const RefusedImportRow&) const = default;
    // "Row 3: "12,50" is not an amount: …"
    QString text() const;
};

struct ImportRowsRead {
    QList<ImportRow> rows;
    QList<RefusedImportRow> refused;
};

// One row per data line with a supplier name, a readable date and an amount above 0,
// in file order; a line whose amount or VAT cell cannot be read is refused with its
// reason, the rest are skipped. A mapping without the three required fields, or naming
// a header the file lacks, reads no rows.
ImportRowsRead readImportRows(const ImportSheet& sheet, const ImportReading& reading);

} // namespace ravelin
