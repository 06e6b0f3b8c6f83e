#pragma once

#include "models/suppliers/company_record.h"
#include "models/suppliers/due_diligence_check.h"
#include "models/suppliers/supplier.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace ravelin {

// verified: every check that can be run ran, passed and is in date. partial: work
// outstanding (a review overdue or due soon, a check not yet run, a name mismatch).
// problem: a register said no, no AWRS reference is held, or nothing was ever checked.
enum class ComplianceStatus { verified, partial, problem };

// One supplier with its latest check of each kind and its stored company record.
struct SupplierCompliance {
    Supplier supplier;
    std::optional<DueDiligenceCheck> awrsCheck;
    std::optional<DueDiligenceCheck> vatCheck;
    std::optional<DueDiligenceCheck> companiesHouseCheck;
    std::optional<CompanyRecord> companyRecord;

    bool operator==(const SupplierCompliance&) const = default;

    // The latest checks of each kind from every check (newest first): of equal times,
    // the one listed first.
    static SupplierCompliance of(Supplier supplier, const QList<DueDiligenceCheck>& checks,
        std::optional<CompanyRecord> companyRecord);

    // Whether the reference a check of that kind needs is held.
    bool canCheck(CheckType type) const;
    ComplianceStatus status(const QDateTime& now) const;

private:
    QList<DueDiligenceCheck> ran() const;
};

} // namespace ravelin
