#pragma once

#include "models/suppliers/company_record.h"
#include "models/suppliers/due_diligence_check.h"
#include "models/suppliers/supplier.h"
#include "utils/text_index.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin {

// verified: every check that can be run ran, passed and is in date. partial: work
// outstanding (a review overdue or due soon, a check not yet run, a name mismatch).
// problem: a register said no, no AWRS reference is held, or nothing was ever checked.
enum class ComplianceStatus { verified, partial, problem };

inline constexpr std::array<CheckType, 3> kCheckTypes = {CheckType::awrs, CheckType::vat, CheckType::companiesHouse};

// A list of checks shared by the latest checks and the entries made from them, handed to
// the releaser once its last holder goes: freeing tens of thousands of checks would hold
// the window. Without a releaser it is freed where its last holder goes.
using SharedChecks = std::shared_ptr<const QList<DueDiligenceCheck>>;
SharedChecks shareChecks(QList<DueDiligenceCheck> checks, std::shared_ptr<platform::ValueReleaser> releaser);

// The newest check of each kind, by supplier id, in a list of them alone that the
// entries made from them share.
class LatestChecks {
public:
    LatestChecks() = default;
    // From every check, newest first (as the due-diligence state keeps them): the first
    // of each supplier and kind, so of two made at the same time the one listed first.
    // How many suppliers there may be, to make room once. Only the latest are copied:
    // the list itself is not held, so its owner can still change it without a copy.
    // The latest are let go through the releaser (see shareChecks).
    LatestChecks(const QList<DueDiligenceCheck>& checks, qsizetype suppliers,
        std::shared_ptr<platform::ValueReleaser> releaser = nullptr);

    // That supplier's latest check of each kind (indexed by CheckType), null where none
    // ran; held as long as this is.
    std::array<const DueDiligenceCheck*, 3> forSupplier(QStringView supplierId) const;
    // Where those lie in checks(), -1 where none ran.
    std::array<qsizetype, 3> positionsFor(QStringView supplierId) const;
    // The latest checks of every supplier; null for latest checks made from none.
    const SharedChecks& checks() const { return checks_; }
    // How many suppliers have a check.
    qsizetype size() const { return ids_.size(); }

    // The same latest checks of the same suppliers, wherever they lie.
    bool operator==(const LatestChecks& other) const;

private:
    SharedChecks checks_;
    // The supplier ids, numbered as first met.
    TextIndex ids_;
    // By supplier number: where each kind's latest check lies in checks_, -1 where none
    // ran.
    std::vector<std::array<qsizetype, 3>> positions_;
};

LatestChecks latestChecksOf(const QList<DueDiligenceCheck>& checks);

// A supplier's rank in the register, 0 (a finding) to 7 (everything in order), and
// whether it needs action.
struct ComplianceRank {
    int priority = 7;
    bool needsAction = false;
};

// What the compliance rules read of one supplier: its references and its latest check
// of each kind (indexed by CheckType, null when that never ran), all held elsewhere.
struct ComplianceFacts {
    const Supplier& supplier;
    std::array<const DueDiligenceCheck*, 3> latest;

    // The rules SupplierCompliance gives of the same name.
    bool canCheck(CheckType type) const;
    bool hasFinding() const;
    bool neverChecked() const;
    bool hasNameMismatch() const;
    // A check whose reference is held has never run.
    bool hasUncheckedButRunnable() const;
    // Each latest check's review date worked out once.
    DueDiligenceCheck::ReviewStanding reviewStandingAt(const DueDiligenceCheck::ReviewClock& now) const;
    // Priority and need of action together, the review standing worked out at most once.
    ComplianceRank rankAt(const DueDiligenceCheck::ReviewClock& now) const;
};

// One supplier with its latest check of each kind and its stored company record. The
// checks are shared with the list they lie in, not copied.
struct SupplierCompliance {
    Supplier supplier;
    std::optional<CompanyRecord> companyRecord;

    SupplierCompliance() = default;
    // The latest check of each kind lies at that position of checks (indexed by
    // CheckType), -1 where none ran.
    SupplierCompliance(Supplier supplier, SharedChecks checks, std::array<qsizetype, 3> latest,
        std::optional<CompanyRecord> companyRecord);

    // The same supplier, company record and latest check of each kind.
    bool operator==(const SupplierCompliance& other) const;

    static SupplierCompliance of(Supplier supplier, const LatestChecks& latest, std::optional<CompanyRecord> companyRecord);

    ComplianceFacts facts() const;

    // The latest check of that kind; null when it never ran. Held as long as this is.
    const DueDiligenceCheck* latestOf(CheckType type) const;
    // The latest checks that exist, AWRS, VAT then Companies House.
    QList<DueDiligenceCheck> ran() const;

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

private:
    SharedChecks checks_;
    std::array<qsizetype, 3> latest_{-1, -1, -1};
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
        const QHash<QString, CompanyRecord>& records, const QDateTime& now,
        std::shared_ptr<platform::ValueReleaser> releaser = nullptr);
};

} // namespace ravelin
