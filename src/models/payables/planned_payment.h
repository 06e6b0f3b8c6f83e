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
    QString id;
    QString invoiceId;
    QString supplierId;
    QString supplierName;
    QDateTime plannedDate;
    double plannedAmount = 0;
    std::optional<QString> notes;
    PlannedPaymentStatus status = PlannedPaymentStatus::planned;
    QDateTime createdAt;

    bool operator==(const PlannedPayment&) const = default;

    QVariantMap toMap() const;
    static PlannedPayment fromMap(const QVariantMap& map);
};

} // namespace ravelin
