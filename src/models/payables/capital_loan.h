/*
 * Holds the figures and dates of one loan as a plain value, with the keys they are stored under.
 * It has no id and keeps no link between its amounts: changing one leaves the others as they were.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// The online store's capital advance, repaid as a share of each payout.
struct CapitalLoan {
    // These strings are the stored format, used for both writing and reading. Changing one would
    // leave values already stored under the old key unread.
    static inline const QString kTotalBorrowed = QStringLiteral("totalBorrowed");
    static inline const QString kFixedFee = QStringLiteral("fixedFee");
    static inline const QString kCurrentBalance = QStringLiteral("currentBalance");
    static inline const QString kRepaymentPercentage = QStringLiteral("repaymentPercentage");
    static inline const QString kStartDate = QStringLiteral("startDate");
    static inline const QString kEstimatedEndDate = QStringLiteral("estimatedEndDate");
    static inline const QString kValidatedDate = QStringLiteral("validatedDate");
    static inline const QString kNotes = QStringLiteral("notes");
    static inline const QString kLastUpdated = QStringLiteral("lastUpdated");

    double totalBorrowed = 0;
    double fixedFee = 0;
    double currentBalance = 0;
    // A fraction: 0.12 is 12 % of each payout's gross sales.
    double repaymentPercentage = 0;
    QDateTime startDate;
    std::optional<QDateTime> estimatedEndDate;
    std::optional<QDateTime> validatedDate;
    std::optional<QString> notes;
    QDateTime lastUpdated;

    // Compares every member, lastUpdated included, so two loans with equal figures but different
    // update times are unequal.
    bool operator==(const CapitalLoan&) const = default;

    QVariantMap toMap() const;
    static CapitalLoan fromMap(const QVariantMap& map);
};

} // namespace ravelin
