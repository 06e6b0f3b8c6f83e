/*
 * Carries a capital advance's transaction as a plain value that toMap and fromMap exchange with a
 * QVariantMap under the key constants. Two transactions are equal when all their fields are.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class CapitalTransactionType { funding, interest, payment, unknown };
// Entry i is the name of the enumerator with value i, so both lists must change together: payment
// has the value 2, and index 2 holds "payment".
inline constexpr std::array<const char*, 4> kCapitalTransactionTypeNames = {
    "funding", "interest", "payment", "unknown"};

// One row of the capital advance's transactions export.
struct CapitalTransaction {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kDate = QStringLiteral("date");
    static inline const QString kType = QStringLiteral("type");
    static inline const QString kTotalSales = QStringLiteral("totalSales");
    static inline const QString kAmount = QStringLiteral("amount");
    static inline const QString kTransferDate = QStringLiteral("transferDate");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kBalance = QStringLiteral("balance");

    QString id;
    QDateTime date;
    CapitalTransactionType type = CapitalTransactionType::unknown;
    // Unset is not the same as 0: the defaulted comparison tells the two apart.
    std::optional<double> totalSales;
    double amount = 0;
    std::optional<QDateTime> transferDate;
    QString status;
    double balance = 0;

    bool operator==(const CapitalTransaction&) const = default;

    QVariantMap toMap() const;
    static CapitalTransaction fromMap(const QVariantMap& map);
};

} // namespace ravelin
