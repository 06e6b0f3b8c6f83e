#pragma once

#include "models/suppliers/company_record.h"
#include "models/suppliers/due_diligence_check.h"
#include "models/suppliers/supplier.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <array>
#include <optional>
#include <utility>

namespace ravelin {

// verified: every check that can be run ran, passed and is in date. partial: work
// outstanding (a review overdue or due soon, a check not yet run, a name mismatch).
// problem: a register said no, no AWRS reference is held, or nothing was ever checked.
enum class ComplianceStatus { verified, partial, problem };

inline constexpr std::array<CheckType, 3> kCheckTypes = {CheckType::awrs, CheckType::vat, CheckType::companiesHouse};

// The newest check of each kind (indexed by CheckType), by supplier id.
using LatestChecks = QHash<QString, std::array<std::optional<DueDiligenceCheck>, 3>>;

// From every check, newest first (as the due-diligence state keeps them): the first of
// each supplier and kind, so of two made at the same time the one listed first.
LatestChecks latestChecksOf(const QList<DueDiligenceCheck>& checks);

// One supplier with its latest check of each kind and its stored company record.
struct SupplierCompliance {
    Supplier supplier;
    std::optional<DueDiligenceCheck> awrsCheck;
    std::optional<DueDiligenceCheck> vatCheck;
    std::optional<DueDiligenceCheck> companiesHouseCheck;
    std::optional<CompanyRecord> companyRecord;

    bool operator==(const SupplierCompliance&) const = default;

    static SupplierCompliance of(Supplier supplier, const LatestChecks& latest, std::optional<CompanyRecord> companyRecord);

    // The latest check of that kind; none when it never ran.
    const std::optional<DueDiligenceCheck>& latestOf(CheckType type) const;
    // The latest checks that exist, AWRS, VAT then Companies House.
    QList<DueDiligenceCheck> ran() const;
    // Each kind, in that order, with its latest check.
    std::array<std::pair<CheckType, std::optional<DueDiligenceCheck>>, 3> allChecks() const;

    // Whether the reference a check of that kind needs is held: an AWRS reference or
    // VAT number that is not empty (blanks count), a company number not blank.
    bool canCheck(CheckType type) const;
    bool cannotCheckCompaniesHouse() const { return !canCheck(CheckType::companiesHouse); }
    QList<CheckType> runnableChecks() const;
    QList<CheckType> missingReferences() const;
    // The missing references that block trading: the AWRS reference alone.
    QList<CheckType> blockingGaps() const;
    QList<CheckType> uncheckedButRunnable() const;
    // A latest check came back not approved or not found.
    bool hasFinding() const;
    bool neverChecked() const;
    QList<DueDiligenceCheck> nameMismatches() const;
    bool hasNameMismatch() const;
    bool isOverdue(const QDateTime& now) const;
    bool isDueSoon(const QDateTime& now) const;
    // Both at once: each latest check's review date worked out once.
    DueDiligenceCheck::ReviewStanding reviewStanding(const QDateTime& now) const;
    DueDiligenceCheck::ReviewStanding reviewStandingAt(qint64 nowMs) const;
    // The same with the stretch of time over which every latest check's standing holds.
    DueDiligenceCheck::ReviewWindow reviewWindowAt(qint64 nowMs) const;
    ComplianceStatus status(const QDateTime& now) const;
    // The register's rank, 0 (a finding) to 7 (everything in order).
    int priority(const QDateTime& now) const;
    // The same with the time as milliseconds since the epoch, for ranking many at once.
    int priorityAt(qint64 nowMs) const;
    // A finding, no AWRS reference, a review overdue, nothing ever checked or a check
    // not yet run; a name mismatch or a review merely due soon is not.
    bool needsAction(const QDateTime& now) const;
    bool needsActionAt(qint64 nowMs) const;
    // The earliest review date of the latest checks.
    std::optional<QDateTime> nextReviewDue() const;
};

// Every stock supplier's compliance, in the register's order: by priority at that time,
// then by name lower-cased.
QList<SupplierCompliance> complianceListOf(const QList<Supplier>& suppliers, const LatestChecks& latest,
    const QHash<QString, CompanyRecord>& records, const QDateTime& now);

// What the register and its badge show, worked out in one go from every check (newest
// first): the latest checks, the compliance list and how many on it need action then.
struct ComplianceOverview {
    LatestChecks latest;
    QList<SupplierCompliance> list;
    int actionCount = 0;

    static ComplianceOverview of(const QList<Supplier>& suppliers, const QList<DueDiligenceCheck>& checks,
        const QHash<QString, CompanyRecord>& records, const QDateTime& now);
};

} // namespace ravelin
