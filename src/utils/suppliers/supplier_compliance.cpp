/*
 * Judges suppliers by their references and the newest due-diligence check of each kind, and sorts
 * them into a register by urgency. LatestChecks boils a newest-first list down to one check per
 * supplier and kind, and the entries share that smaller list, holding positions in it instead of
 * copies. The rules live in ComplianceFacts, which borrows pointers, so that the bulk ranking can
 * apply them before any entry is made; SupplierCompliance builds the same facts from its own
 * members when asked. ComplianceOverview::of runs the whole path, and its input must already be
 * newest first.
 */
#include "utils/suppliers/supplier_compliance.h"

#include "platform/value_releaser.h"
#include "utils/ascii_lowered.h"
#include "utils/prefetch.h"

#include <algorithm>
#include <vector>

namespace ravelin {

namespace {

// Takes a check that exists: callers test for null first, since a kind that never ran is a gap and
// not a finding.
bool isFinding(const DueDiligenceCheck& check)
{
    return check.outcome == CheckOutcome::notApproved || check.outcome == CheckOutcome::notFound;
}

struct RankedList {
    QList<SupplierCompliance> list;
    int actionCount = 0;
};

// Every stock supplier's compliance in the register's order, with how many need
// action: each ranked from the checks where they lie, then made once in its place.
RankedList rankedListOf(const QList<Supplier>& suppliers, const LatestChecks& latest,
    const QHash<QString, CompanyRecord>& records, const QDateTime& now)
{
    struct Rank {
        int priority;
        QString name;
        qsizetype supplier;
        std::array<qsizetype, 3> latest;
    };
    // Read once, so that every supplier is ranked against the same moment.
    const auto clock = DueDiligenceCheck::ReviewClock::at(now);
    // Null when the latest checks were made by default; the positions are then -1 throughout, so
    // it is not followed.
    const QList<DueDiligenceCheck>* checks = latest.checks().get();
    RankedList ranked;
    std::vector<Rank> ranks;
    ranks.reserve(std::size_t(suppliers.size()));
    for (qsizetype i = 0; i < suppliers.size(); ++i) {
        // Service suppliers are dropped here, so they are neither listed nor counted as needing
        // action. The name is lower-cased once now rather than at each comparison of the sort.
        if (!suppliers[i].isService)
            ranks.push_back({0, lowerCased(suppliers[i].name), i, latest.positionsFor(suppliers[i].id)});
    }
    for (std::size_t k = 0; k < ranks.size(); ++k) {
        // The latest checks lie scattered: what the rules read of them is loaded a few
        // suppliers ahead.
        if (k + kPrefetchNear < ranks.size()) {
            for (const qsizetype at : ranks[k + kPrefetchNear].latest) {
                if (at >= 0) {
                    prefetch(&(*checks)[at].outcome);
                    prefetch(&(*checks)[at].hmrcName);
                }
            }
        }
        Rank& rank = ranks[k];
        // The numbers 0, 1 and 2 passed below stand for AWRS, VAT and Companies House, the order
        // in which positions_ is indexed by CheckType.
        const auto held = [&](std::size_t type) { return rank.latest[type] >= 0 ? &(*checks)[rank.latest[type]] : nullptr; };
        // The facts refer to the supplier in the input list and last for this expression alone, so
        // nothing is copied to rank it.
        const ComplianceRank standing = ComplianceFacts{suppliers[rank.supplier], {held(0), held(1), held(2)}}.rankAt(clock);
        rank.priority = standing.priority;
        ranked.actionCount += standing.needsAction ? 1 : 0;
    }
    // Of equal rank and name, the one listed first.
    std::sort(ranks.begin(), ranks.end(), [](const Rank& a, const Rank& b) {
        if (a.priority != b.priority)
            return a.priority < b.priority;
        if (const int order = a.name.compare(b.name); order != 0)
            return order < 0;
        // std::sort does not keep equal elements in order, so the input position settles ties and
        // makes the result repeatable.
        return a.supplier < b.supplier;
    });
    ranked.list.reserve(qsizetype(ranks.size()));
    for (std::size_t k = 0; k < ranks.size(); ++k) {
        // Met out of order, each supplier is loaded a few entries ahead.
        if (k + kPrefetchNear < ranks.size()) {
            const auto* ahead = reinterpret_cast<const char*>(&suppliers[ranks[k + kPrefetchNear].supplier]);
            for (std::size_t line = 0; line < sizeof(Supplier); line += 64)
                prefetch(ahead + line);
        }
        const Rank& rank = ranks[k];
        const Supplier& supplier = suppliers[rank.supplier];
        // A supplier without a stored record is still listed, with an empty companyRecord.
        const auto record = records.constFind(supplier.id);
        ranked.list.emplaceBack(
            supplier, latest.checks(), rank.latest, record == records.cend() ? std::nullopt : std::optional<CompanyRecord>(*record));
    }
    return ranked;
}

} // namespace

SharedChecks shareChecks(QList<DueDiligenceCheck> checks, std::shared_ptr<platform::ValueReleaser> releaser)
{
    if (!releaser)
        return std::make_shared<const QList<DueDiligenceCheck>>(std::move(checks));
    // The deleter owns a share of the releaser, which therefore lives at least as long as the
    // list. It runs once, when the last holder lets go, and passes ownership on through the
    // unique_ptr.
    return SharedChecks(new QList<DueDiligenceCheck>(std::move(checks)),
        [releaser = std::move(releaser)](const QList<DueDiligenceCheck>* held) {
            releaser->release(std::unique_ptr<const QList<DueDiligenceCheck>>(held));
        });
}

LatestChecks::LatestChecks(
    const QList<DueDiligenceCheck>& checks, qsizetype suppliers, std::shared_ptr<platform::ValueReleaser> releaser)
    : ids_(suppliers)
{
    // Newest first, so the first check of each supplier and kind is its latest; no
    // times need comparing. Each latest is copied as it is met, in the order the checks
    // lie, so the copying reads them front to back.
    QList<DueDiligenceCheck> latest;
    // Room for the most there can be if the supplier count is right, three checks for each. The
    // count is a hint: with 0 the containers grow as needed and the result is the same.
    latest.reserve(suppliers * qsizetype(kCheckTypes.size()));
    positions_.reserve(std::size_t(suppliers));
    for (qsizetype i = 0; i < checks.size(); ++i) {
        // Each check is met once, front to back; its id is loaded well ahead.
        if (i + 2 * kPrefetchFar < checks.size())
            prefetch(&checks[i + 2 * kPrefetchFar].supplierId);
        const DueDiligenceCheck& check = checks[i];
        const auto supplier = std::size_t(ids_.add(check.supplierId));
        // Ids are numbered as first met, so a number equal to the size belongs to a new supplier:
        // ids A, B, A give 0, 1, 0, and the third adds no row. Both must grow together, or
        // positions_ would be read under the wrong supplier.
        if (supplier == positions_.size())
            positions_.push_back({-1, -1, -1});
        // For A's AWRS check, B's VAT check and an older AWRS check of A, the first two are copied
        // to places 0 and 1; the third finds 0 already held and is skipped. A list not sorted
        // newest first would leave an older check in place.
        qsizetype& at = positions_[supplier][std::size_t(check.type)];
        if (at < 0) {
            latest.append(check);
            at = latest.size() - 1;
        }
    }
    // Positions rather than pointers were recorded, so they stay right however often the list grew
    // and after it is moved here.
    checks_ = shareChecks(std::move(latest), std::move(releaser));
}

std::array<qsizetype, 3> LatestChecks::positionsFor(QStringView supplierId) const
{
    const qsizetype supplier = ids_.find(supplierId);
    // An unknown supplier looks the same as one without checks.
    return supplier < 0 ? std::array<qsizetype, 3>{-1, -1, -1} : positions_[std::size_t(supplier)];
}

std::array<const DueDiligenceCheck*, 3> LatestChecks::forSupplier(QStringView supplierId) const
{
    // A position of 0 or more exists only once a list has been stored, so checks_ needs no null
    // test below.
    const std::array<qsizetype, 3> at = positionsFor(supplierId);
    std::array<const DueDiligenceCheck*, 3> latest{};
    for (std::size_t type = 0; type < latest.size(); ++type)
        latest[type] = at[type] >= 0 ? &(*checks_)[at[type]] : nullptr;
    return latest;
}

namespace {

// Both none, or equal checks.
bool sameCheck(const DueDiligenceCheck* a, const DueDiligenceCheck* b)
{
    // The address test settles two nulls, and also two entries sharing one list, without comparing
    // contents.
    return a == b || (a && b && *a == *b);
}

} // namespace

bool LatestChecks::operator==(const LatestChecks& other) const
{
    // Ids are distinct within each index, so equal sizes and every id of this one found in the
    // other mean the same suppliers. Positions are not compared, as they depend on the order in
    // which checks were met.
    if (size() != other.size())
        return false;
    for (qsizetype supplier = 0; supplier < size(); ++supplier) {
        const QStringView id = ids_.text(supplier);
        if (other.ids_.find(id) < 0 || !std::ranges::equal(forSupplier(id), other.forSupplier(id), sameCheck))
            return false;
    }
    return true;
}

// Passing 0 just means no room is made ahead; with no releaser, the list is freed by its last
// holder.
LatestChecks latestChecksOf(const QList<DueDiligenceCheck>& checks) { return LatestChecks(checks, 0); }

SupplierCompliance::SupplierCompliance(Supplier supplier, SharedChecks checks, std::array<qsizetype, 3> latest,
    std::optional<CompanyRecord> companyRecord)
    : supplier(std::move(supplier)), companyRecord(std::move(companyRecord)), checks_(std::move(checks)), latest_(latest)
{
}

bool SupplierCompliance::operator==(const SupplierCompliance& other) const
{
    // Checks are compared by content, so entries made from different lists can be equal though
    // their positions differ.
    return supplier == other.supplier && companyRecord == other.companyRecord
        && std::ranges::all_of(kCheckTypes, [&](CheckType type) { return sameCheck(latestOf(type), other.latestOf(type)); });
}

SupplierCompliance SupplierCompliance::of(
    Supplier supplier, const LatestChecks& latest, std::optional<CompanyRecord> companyRecord)
{
    // Looked up before the supplier is moved away, because the lookup reads its id.
    const std::array<qsizetype, 3> at = latest.positionsFor(supplier.id);
    return {std::move(supplier), latest.checks(), at, std::move(companyRecord)};
}

ComplianceFacts SupplierCompliance::facts() const
{
    // Holds a reference to this entry's supplier and pointers into its list, so the result must
    // not outlive the entry. The order must follow CheckType's values, by which the rules index
    // it.
    return {supplier, {latestOf(CheckType::awrs), latestOf(CheckType::vat), latestOf(CheckType::companiesHouse)}};
}

const DueDiligenceCheck* SupplierCompliance::latestOf(CheckType type) const
{
    // A moved-from entry holds no checks.
    const qsizetype at = latest_[std::size_t(type)];
    // A move empties checks_ but merely copies latest_, so the position alone does not show that a
    // check can be read.
    return checks_ && at >= 0 && at < checks_->size() ? &(*checks_)[at] : nullptr;
}

QList<DueDiligenceCheck> SupplierCompliance::ran() const
{
    QList<DueDiligenceCheck> checks;
    for (CheckType type : kCheckTypes) {
        if (latestOf(type))
            checks << *latestOf(type);
    }
    return checks;
}

bool ComplianceFacts::canCheck(CheckType type) const
{
    switch (type) {
    case CheckType::awrs:
        return supplier.awrsUrn && !supplier.awrsUrn->isEmpty();
    case CheckType::vat:
        return supplier.vatNumber && !supplier.vatNumber->isEmpty();
    case CheckType::companiesHouse:
        break;
    }
    // A company number of two blanks trims to nothing and counts as not held.
    return supplier.companyRegNumber && !supplier.companyRegNumber->trimmed().isEmpty();
}

QList<CheckType> SupplierCompliance::runnableChecks() const
{
    QList<CheckType> types;
    for (CheckType type : kCheckTypes) {
        if (canCheck(type))
            types << type;
    }
    return types;
}

// The complement of runnableChecks: each kind is in exactly one of the two lists.
QList<CheckType> SupplierCompliance::missingReferences() const
{
    QList<CheckType> types;
    for (CheckType type : kCheckTypes) {
        if (!canCheck(type))
            types << type;
    }
    return types;
}

QList<CheckType> SupplierCompliance::blockingGaps() const
{
    return canCheck(CheckType::awrs) ? QList<CheckType>{} : QList<CheckType>{CheckType::awrs};
}

QList<CheckType> SupplierCompliance::uncheckedButRunnable() const
{
    QList<CheckType> types;
    for (CheckType type : kCheckTypes) {
        if (canCheck(type) && !latestOf(type))
            types << type;
    }
    return types;
}

bool ComplianceFacts::hasFinding() const
{
    return std::ranges::any_of(latest, [](const DueDiligenceCheck* check) { return check && isFinding(*check); });
}

bool ComplianceFacts::neverChecked() const
{
    return std::ranges::none_of(latest, [](const DueDiligenceCheck* check) { return check != nullptr; });
}

bool ComplianceFacts::hasNameMismatch() const
{
    return std::ranges::any_of(latest, [](const DueDiligenceCheck* check) { return check && check->nameLooksMismatched(); });
}

bool ComplianceFacts::hasUncheckedButRunnable() const
{
    // A kind whose reference is missing does not count here, since it could not be run.
    return std::ranges::any_of(kCheckTypes, [this](CheckType type) { return canCheck(type) && !latest[std::size_t(type)]; });
}

DueDiligenceCheck::ReviewStanding ComplianceFacts::reviewStandingAt(const DueDiligenceCheck::ReviewClock& now) const
{
    DueDiligenceCheck::ReviewStanding standing;
    bool anyDueSoon = false;
    for (const DueDiligenceCheck* check : latest) {
        if (!check)
            continue;
        const DueDiligenceCheck::ReviewStanding one = check->reviewStandingAt(now);
        standing.overdue = standing.overdue || one.overdue;
        anyDueSoon = anyDueSoon || one.dueSoon;
    }
    // Settled after the loop because an overdue check may come after one due soon. One of each
    // gives overdue true and dueSoon false, so the two are not both set.
    standing.dueSoon = !standing.overdue && anyDueSoon;
    return standing;
}

// The first rule that applies sets the rank, so the order of the tests is the order of urgency: a
// finding with no AWRS reference is 0, not 1. Review dates are worked out after the two tests that
// do not need them.
ComplianceRank ComplianceFacts::rankAt(const DueDiligenceCheck::ReviewClock& now) const
{
    // Needs action: a finding, no AWRS reference, a review overdue, nothing ever checked
    // or a check not yet run; a name mismatch or a review merely due soon does not.
    if (hasFinding())
        return {0, true};
    if (!canCheck(CheckType::awrs))
        return {1, true};
    const DueDiligenceCheck::ReviewStanding review = reviewStandingAt(now);
    if (review.overdue)
        return {2, true};
    // Must precede the unchecked test: the AWRS reference is held by now, so a supplier never
    // checked would match that too and get 5 instead of 3.
    if (neverChecked())
        return {3, true};
    const bool unchecked = hasUncheckedButRunnable();
    // The mismatch decides the rank but not the need for action. With a VAT check still to run the
    // result is 4 and true, with nothing left to run 4 and false.
    if (hasNameMismatch())
        return {4, unchecked};
    if (unchecked)
        return {5, true};
    // No rule above applied, so no action is needed; a review due soon merely lifts the supplier
    // one place above those in order.
    return {review.dueSoon ? 6 : 7, false};
}

bool SupplierCompliance::canCheck(CheckType type) const { return facts().canCheck(type); }

bool SupplierCompliance::hasFinding() const { return facts().hasFinding(); }

bool SupplierCompliance::neverChecked() const { return facts().neverChecked(); }

QList<DueDiligenceCheck> SupplierCompliance::nameMismatches() const
{
    QList<DueDiligenceCheck> checks;
    for (CheckType type : kCheckTypes) {
        if (latestOf(type) && latestOf(type)->nameLooksMismatched())
            checks << *latestOf(type);
    }
    return checks;
}

bool SupplierCompliance::hasNameMismatch() const { return facts().hasNameMismatch(); }

DueDiligenceCheck::ReviewStanding SupplierCompliance::reviewStanding(const QDateTime& now) const
{
    return facts().reviewStandingAt(DueDiligenceCheck::ReviewClock::at(now));
}

DueDiligenceCheck::ReviewStanding SupplierCompliance::reviewStandingAt(qint64 nowMs) const
{
    return facts().reviewStandingAt(DueDiligenceCheck::ReviewClock::atMSecs(nowMs));
}

DueDiligenceCheck::ReviewWindow SupplierCompliance::reviewWindowAt(qint64 nowMs) const
{
    // Stays as made by default when no check ever ran.
    DueDiligenceCheck::ReviewWindow window;
    bool anyDueSoon = false;
    for (const CheckType type : kCheckTypes) {
        if (!latestOf(type))
            continue;
        const DueDiligenceCheck::ReviewWindow one = latestOf(type)->reviewWindowAt(nowMs);
        // Narrowed by one check after another, so that the combined standing is not relied on past
        // the moment the first of them changes.
        window = window.within(one);
        window.standing.overdue = window.standing.overdue || one.standing.overdue;
        anyDueSoon = anyDueSoon || one.standing.dueSoon;
    }
    // The same precedence as in reviewStandingAt: overdue hides due soon.
    window.standing.dueSoon = !window.standing.overdue && anyDueSoon;
    return window;
}

bool SupplierCompliance::isOverdue(const QDateTime& now) const { return reviewStanding(now).overdue; }

bool SupplierCompliance::isDueSoon(const QDateTime& now) const { return reviewStanding(now).dueSoon; }

ComplianceStatus SupplierCompliance::status(const QDateTime& now) const
{
    // Does not follow the ranks step by step: never checked ranks 3 and is a problem, while an
    // overdue review ranks 2, more urgent, yet is partial below.
    if (hasFinding() || !canCheck(CheckType::awrs) || neverChecked())
        return ComplianceStatus::problem;
    const DueDiligenceCheck::ReviewStanding review = reviewStanding(now);
    if (review.overdue || facts().hasUncheckedButRunnable() || hasNameMismatch() || review.dueSoon)
        return ComplianceStatus::partial;
    return ComplianceStatus::verified;
}

int SupplierCompliance::priority(const QDateTime& now) const { return priorityAt(now.toMSecsSinceEpoch()); }

int SupplierCompliance::priorityAt(qint64 nowMs) const
{
    // Works out the whole rank and keeps half, as needsActionAt does; rankAt gives both for one
    // pass over the rules.
    return facts().rankAt(DueDiligenceCheck::ReviewClock::atMSecs(nowMs)).priority;
}

bool SupplierCompliance::needsAction(const QDateTime& now) const { return needsActionAt(now.toMSecsSinceEpoch()); }

bool SupplierCompliance::needsActionAt(qint64 nowMs) const
{
    return facts().rankAt(DueDiligenceCheck::ReviewClock::atMSecs(nowMs)).needsAction;
}

std::optional<QDateTime> SupplierCompliance::nextReviewDue() const
{
    std::optional<QDateTime> earliest;
    for (CheckType type : kCheckTypes) {
        if (!latestOf(type))
            continue;
        const QDateTime due = latestOf(type)->nextReviewDue();
        // The first check found sets the date and later ones can only bring it forward; with no
        // checks the result is empty.
        if (!earliest || due < *earliest)
            earliest = due;
    }
    return earliest;
}

QList<SupplierCompliance> complianceListOf(const QList<Supplier>& suppliers, const LatestChecks& latest,
    const QHash<QString, CompanyRecord>& records, const QDateTime& now)
{
    return rankedListOf(suppliers, latest, records, now).list;
}

ComplianceOverview ComplianceOverview::of(const QList<Supplier>& suppliers, const QList<DueDiligenceCheck>& checks,
    const QHash<QString, CompanyRecord>& records, const QDateTime& now, std::shared_ptr<platform::ValueReleaser> releaser)
{
    // Counts service suppliers too, which at worst reserves more than is used.
    LatestChecks latest(checks, suppliers.size(), std::move(releaser));
    RankedList ranked = rankedListOf(suppliers, latest, records, now);
    // Moving the latest checks hands over their shared pointer and leaves the list where it is, so
    // the entries' positions stay valid. The count holds for the given time and is not updated as
    // reviews fall due.
    return {std::move(latest), std::move(ranked.list), ranked.actionCount};
}

} // namespace ravelin
