#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class PlannedPaymentStatus { planned, paid, cancelled };
inline constexpr std::array<const char*, 3> kPlannedPaymentStatusNames = {"planned", "paid", "cancelled"};

// When the shop means to pay (part of) a supplier invoice, and how much.
struct PlannedPayment {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kInvoiceId = QStringLiteral("invoiceId");
    static inline const QString kSupplierId = QStringLiteral("supplierId");
    static inline const QString kSupplierName = QStringLiteral("supplierName");
    static inline const QString kPlannedDate = QStringLiteral("plannedDate");
    static inline const QString kPlannedAmount = QStringLiteral("plannedAmount");
    static inline const QString kNotes = QStringLiteral("notes");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kCreatedAt = QStringLiteral("createdAt");

    QString id;
    QString invoiceId;
    QString supplierId;
    QString supplierName;
    QDateTime plannedDate;
    double plannedAmount = 0;
    std::optional<QString> notes;
    PlannedPaymentStatus status = PlannedPaymentStatus::planned;
    QDateTime createdAt;

    // A new planned payment of the invoice, planned, with a fresh random id, created now.
    static PlannedPayment create(
        QString invoiceId, QDateTime plannedDate, QString supplierId, QString supplierName, double plannedAmount);

    bool operator==(const PlannedPayment&) const = default;

    QVariantMap toMap() const;
    static PlannedPayment fromMap(const QVariantMap& map);
};

} // namespace ravelin
