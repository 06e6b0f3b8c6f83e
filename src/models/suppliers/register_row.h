#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ravelin {

// One supplier of the due-diligence register: the references held on it and its latest
// check of each kind, the outcomes in words ("Approved", "NOT approved", "Not found on
// register", "Invalid reference — not checked", "Check failed"), its company status and
// the earliest review date of those checks.
struct RegisterRow {
    QString supplierName;
    std::optional<QString> awrsUrn;
    std::optional<QString> vatNumber;
    std::optional<QString> companyNumber;
    std::optional<QDateTime> awrsCheckedAt;
    std::optional<QDateTime> vatCheckedAt;
    std::optional<QDateTime> companiesHouseCheckedAt;
    std::optional<QString> awrsOutcome;
    std::optional<QString> vatOutcome;
    std::optional<QString> companiesHouseOutcome;
    std::optional<QString> companyStatus;
    std::optional<QDateTime> nextReviewDue;

    bool operator==(const RegisterRow&) const = default;
};

} // namespace ravelin
