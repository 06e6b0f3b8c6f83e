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

    bool operator==(const Invoice&) const = default;

    QVariantMap toMap() const;
    static Invoice fromMap(const QVariantMap& map);
};

} // namespace ravelin
