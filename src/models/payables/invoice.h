#pragma once

#include "models/bank_category.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class InvoiceType { supplierInvoice, expenseReceipt };
inline constexpr std::array<const char*, 2> kInvoiceTypeNames = {"supplierInvoice", "expenseReceipt"};

// How far an invoice is paid. The payment status rule gives only outstanding,
// partiallyPaid and paid; overdue is kept where a record was stored with it, and counts
// as open like the other two unpaid states.
enum class InvoiceStatus { outstanding, overdue, partiallyPaid, paid };
inline constexpr std::array<const char*, 4> kInvoiceStatusNames = {"outstanding", "overdue", "partiallyPaid", "paid"};
// The name records of an earlier version stored for partiallyPaid; read, never written.
inline constexpr const char* kEarlierPartiallyPaidName = "partPaid";

// "Outstanding", "Overdue", "Part paid", "Paid".
QString invoiceStatusLabel(InvoiceStatus status);
// Outstanding, overdue or partially paid: something is still owed.
inline bool isOpen(InvoiceStatus status) { return status != InvoiceStatus::paid; }

// A payable of the shop: a supplier's invoice or an expense receipt. An optional text
// that is set is written even when empty. Dates are written in the kind they are held
// in: local time without a zone, UTC with "Z".
struct Invoice {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kInvoiceType = QStringLiteral("invoiceType");
    static inline const QString kSupplierId = QStringLiteral("supplierId");
    static inline const QString kSupplierName = QStringLiteral("supplierName");
    static inline const QString kPayeeId = QStringLiteral("payeeId");
    static inline const QString kExpenseCategory = QStringLiteral("expenseCategory");
    static inline const QString kSupplierOrderId = QStringLiteral("supplierOrderId");
    static inline const QString kInvoiceNumber = QStringLiteral("invoiceNumber");
    static inline const QString kInvoiceDate = QStringLiteral("invoiceDate");
    static inline const QString kDueDate = QStringLiteral("dueDate");
    static inline const QString kInvoiceAmount = QStringLiteral("invoiceAmount");
    static inline const QString kCurrency = QStringLiteral("currency");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kNotes = QStringLiteral("notes");
    static inline const QString kPdfStoragePath = QStringLiteral("pdfStoragePath");
    static inline const QString kCreatedAt = QStringLiteral("createdAt");
    static inline const QString kPaidAt = QStringLiteral("paidAt");
    static inline const QString kBankLinked = QStringLiteral("bankLinked");
    static inline const QString kPounds = QStringLiteral("GBP");

    QString id;
    InvoiceType invoiceType = InvoiceType::supplierInvoice;
    // May be empty text where no supplier record was chosen.
    std::optional<QString> supplierId;
    // The payee's name on an expense receipt.
    QString supplierName;
    std::optional<QString> payeeId;
    std::optional<BankCategory> expenseCategory;
    // The purchase order the invoice belongs to.
    std::optional<QString> supplierOrderId;
    std::optional<QString> invoiceNumber;
    QDateTime invoiceDate;
    std::optional<QDateTime> dueDate;
    // Gross pounds payable.
    double invoiceAmount = 0;
    QString currency = kPounds;
    InvoiceStatus status = InvoiceStatus::outstanding;
    std::optional<QString> notes;
    // The PDF's object path in file storage, or a web address (beginning "http").
    std::optional<QString> pdfStoragePath;
    QDateTime createdAt;
    // When it became fully paid: its latest payment's date.
    std::optional<QDateTime> paidAt;
    // A payment of it is matched to a bank or card ledger line.
    bool bankLinked = false;

    // What a new supplier invoice is made of.
    struct New {
        QDateTime invoiceDate;
        QString supplierId;
        QString supplierName;
        double amount = 0;
        std::optional<QDateTime> dueDate = std::nullopt;
        std::optional<BankCategory> expenseCategory = std::nullopt;
        std::optional<QString> invoiceNumber = std::nullopt;
        std::optional<QString> notes = std::nullopt;
        std::optional<QString> supplierOrderId = std::nullopt;
    };
    // A new outstanding supplier invoice in pounds sterling, with a fresh random id,
    // created now (local time) and not linked to a bank line.
    static Invoice create(New values);

    // What a new expense receipt is made of.
    struct NewExpenseReceipt {
        QDateTime invoiceDate;
        QString payeeId;
        QString payeeName;
        double amount = 0;
        BankCategory expenseCategory = BankCategory::other;
        std::optional<QDateTime> dueDate = std::nullopt;
        std::optional<QString> invoiceNumber = std::nullopt;
        std::optional<QString> notes = std::nullopt;
    };
    // A new outstanding expense receipt of the payee, as create makes a supplier
    // invoice: no supplier id and no purchase order.
    static Invoice createExpenseReceipt(NewExpenseReceipt values);

    // A copy's replacements: each one given replaces its field; a clear flag removes
    // its field and wins over a value given for it. The id, type, purchase order,
    // currency and creation time never change.
    struct Changes {
        std::optional<QString> supplierId = std::nullopt;
        std::optional<QString> supplierName = std::nullopt;
        std::optional<QString> payeeId = std::nullopt;
        std::optional<BankCategory> expenseCategory = std::nullopt;
        std::optional<QString> invoiceNumber = std::nullopt;
        std::optional<QDateTime> invoiceDate = std::nullopt;
        std::optional<QDateTime> dueDate = std::nullopt;
        std::optional<double> invoiceAmount = std::nullopt;
        std::optional<InvoiceStatus> status = std::nullopt;
        std::optional<QString> notes = std::nullopt;
        std::optional<QString> pdfStoragePath = std::nullopt;
        std::optional<QDateTime> paidAt = std::nullopt;
        std::optional<bool> bankLinked = std::nullopt;
        bool clearDueDate = false;
        bool clearPaidAt = false;
        bool clearPdf = false;
    };
    Invoice copyWith(const Changes& changes) const;

    // Still unpaid (outstanding, or stored as overdue) with a due date before now. A
    // partly paid invoice is never overdue.
    bool isOverdue(const QDateTime& now) const;

    bool operator==(const Invoice&) const = default;

    QVariantMap toMap() const;
    // Fails (ravelin::Error) for a document without its id, supplier name, amount or
    // invoice date, or with a creation time that is not a date; a document without a
    // creation time (an older record) reads it as its invoice date.
    static Invoice fromMap(const QVariantMap& map);
};

} // namespace ravelin
