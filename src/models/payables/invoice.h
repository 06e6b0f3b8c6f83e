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

enum class InvoiceStatus { outstanding, partPaid, paid };
inline constexpr std::array<const char*, 3> kInvoiceStatusNames = {"outstanding", "partPaid", "paid"};
// "Outstanding", "Part paid", "Paid".
QString invoiceStatusLabel(InvoiceStatus status);

// A payable of the shop: a supplier's invoice or an expense receipt. An optional text
// that is set is written even when empty.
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
    static inline const QString kCreatedAt = QStringLiteral("createdAt");
    static inline const QString kBankLinked = QStringLiteral("bankLinked");
    static inline const QString kNotes = QStringLiteral("notes");
    static inline const QString kPdfStoragePath = QStringLiteral("pdfStoragePath");

    QString id;
    InvoiceType invoiceType = InvoiceType::supplierInvoice;
    std::optional<QString> supplierId;
    QString supplierName;
    std::optional<QString> payeeId;
    std::optional<BankCategory> expenseCategory;
    std::optional<QString> supplierOrderId;
    std::optional<QString> invoiceNumber;
    QDateTime invoiceDate;
    std::optional<QDateTime> dueDate;
    double invoiceAmount = 0;
    // Written only when set: older records have none of these.
    std::optional<QString> currency;
    std::optional<InvoiceStatus> status;
    std::optional<QDateTime> createdAt;
    std::optional<bool> bankLinked;
    std::optional<QString> notes;
    std::optional<QString> pdfStoragePath;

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
        std::optional<QString> purchaseOrderId = std::nullopt;
    };
    // A new outstanding supplier invoice in pounds sterling, with a fresh random id,
    // created now and not linked to a bank line.
    static Invoice create(New values);

    Invoice copyWith(std::optional<QString> pdfPath) const
    {
        Invoice copy = *this;
        copy.pdfStoragePath = std::move(pdfPath);
        return copy;
    }

    bool operator==(const Invoice&) const = default;

    QVariantMap toMap() const;
    static Invoice fromMap(const QVariantMap& map);
};

} // namespace ravelin
