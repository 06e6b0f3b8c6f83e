#include "utils/suppliers/supplier_compliance.h"

#include <algorithm>
#include <vector>

namespace ravelin {

namespace {

bool isFinding(const DueDiligenceCheck& check)
{
    return check.outcome == CheckOutcome::notApproved || check.outcome == CheckOutcome::notFound;
}

} // namespace

LatestChecks latestChecksOf(const QList<DueDiligenceCheck>& checks)
{
    // Newest first, so the first check of each supplier and kind is its latest; no
    // times need comparing.
    LatestChecks latest;
    for (const DueDiligenceCheck& check : checks) {
        std::optional<DueDiligenceCheck>& slot = latest[check.supplierId][std::size_t(check.type)];
        if (!slot)
            slot = check;
    }
    return latest;
}

SupplierCompliance SupplierCompliance::of(
    Supplier supplier, const LatestChecks& latest, std::optional<CompanyRecord> companyRecord)
{
    SupplierCompliance compliance{std::move(supplier), {}, {}, {}, std::move(companyRecord)};
    const auto found = latest.constFind(compliance.supplier.id);
    if (found != latest.cend()) {
        compliance.awrsCheck = (*found)[std::size_t(CheckType::awrs)];
        compliance.vatCheck = (*found)[std::size_t(CheckType::vat)];
        compliance.companiesHouseCheck = (*found)[std::size_t(CheckType::companiesHouse)];
    }
    return compliance;
}

const std::optional<DueDiligenceCheck>& SupplierCompliance::latestOf(CheckType type) const
{
    switch (type) {
    case CheckType::awrs:
        return awrsCheck;
    case CheckType::vat:
        return vatCheck;
    case CheckType::companiesHouse:
        break;
    }
    return companiesHouseCheck;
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

std::array<std::pair<CheckType, std::optional<DueDiligenceCheck>>, 3> SupplierCompliance::allChecks() const
{
    return {{{CheckType::awrs, awrsCheck}, {CheckType::vat, vatCheck}, {CheckType::companiesHouse, companiesHouseCheck}}};
}

bool SupplierCompliance::canCheck(CheckType type) const
{
    switch (type) {
    case CheckType::awrs:
        return supplier.awrsUrn && !supplier.awrsUrn->isEmpty();
    case CheckType::vat:
        return supplier.vatNumber && !supplier.vatNumber->isEmpty();
    case CheckType::companiesHouse:
        break;
    }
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

bool SupplierCompliance::hasFinding() const
{
    return std::ranges::any_of(kCheckTypes, [this](CheckType type) { return latestOf(type) && isFinding(*latestOf(type)); });
}

bool SupplierCompliance::neverChecked() const { return !awrsCheck && !vatCheck && !companiesHouseCheck; }

QList<DueDiligenceCheck> SupplierCompliance::nameMismatches() const
{
    QList<DueDiligenceCheck> checks;
    for (CheckType type : kCheckTypes) {
        if (latestOf(type) && latestOf(type)->nameLooksMismatched())
            checks << *latestOf(type);
    }
    return checks;
}

bool SupplierCompliance::hasNameMismatch() const
{
    return std::ranges::any_of(
        kCheckTypes, [this](CheckType type) { return latestOf(type) && latestOf(type)->nameLooksMismatched(); });
}

DueDiligenceCheck::ReviewStanding SupplierCompliance::reviewStanding(const QDateTime& now) const
{
    return reviewStandingAt(now.toMSecsSinceEpoch());
}

DueDiligenceCheck::ReviewStanding SupplierCompliance::reviewStandingAt(qint64 nowMs) const
{
    return reviewWindowAt(nowMs).standing;
}

DueDiligenceCheck::ReviewWindow SupplierCompliance::reviewWindowAt(qint64 nowMs) const
{
    DueDiligenceCheck::ReviewWindow window;
    bool anyDueSoon = false;
    for (const CheckType type : kCheckTypes) {
        if (!latestOf(type))
            continue;
        const DueDiligenceCheck::ReviewWindow one = latestOf(type)->reviewWindowAt(nowMs);
        window = window.within(one);
        window.standing.overdue = window.standing.overdue || one.standing.overdue;
        anyDueSoon = anyDueSoon || one.standing.dueSoon;
    }
    window.standing.dueSoon = !window.standing.overdue && anyDueSoon;
    return window;
}

bool SupplierCompliance::isOverdue(const QDateTime& now) const { return reviewStanding(now).overdue; }

bool SupplierCompliance::isDueSoon(const QDateTime& now) const { return reviewStanding(now).dueSoon; }

ComplianceStatus SupplierCompliance::status(const QDateTime& now) const
{
    if (hasFinding() || !canCheck(CheckType::awrs) || neverChecked())
        return ComplianceStatus::problem;
    const DueDiligenceCheck::ReviewStanding review = reviewStanding(now);
    if (review.overdue || !uncheckedButRunnable().isEmpty() || hasNameMismatch() || review.dueSoon)
        return ComplianceStatus::partial;
    return ComplianceStatus::verified;
}

int SupplierCompliance::priority(const QDateTime& now) const { return priorityAt(now.toMSecsSinceEpoch()); }

int SupplierCompliance::priorityAt(qint64 nowMs) const
{
    if (hasFinding())
        return 0;
    if (!canCheck(CheckType::awrs))
        return 1;
    const DueDiligenceCheck::ReviewStanding review = reviewStandingAt(nowMs);
    if (review.overdue)
        return 2;
    if (neverChecked())
        return 3;
    if (hasNameMismatch())
        return 4;
    if (!uncheckedButRunnable().isEmpty())
        return 5;
    if (review.dueSoon)
        return 6;
    return 7;
}

bool SupplierCompliance::needsAction(const QDateTime& now) const { return needsActionAt(now.toMSecsSinceEpoch()); }

bool SupplierCompliance::needsActionAt(qint64 nowMs) const
{
    return hasFinding() || !canCheck(CheckType::awrs) || neverChecked() || !uncheckedButRunnable().isEmpty()
        || reviewStandingAt(nowMs).overdue;
}

std::optional<QDateTime> SupplierCompliance::nextReviewDue() const
{
    std::optional<QDateTime> earliest;
    for (CheckType type : kCheckTypes) {
        if (!latestOf(type))
            continue;
        const QDateTime due = latestOf(type)->nextReviewDue();
        if (!earliest || due < *earliest)
            earliest = due;
    }
    return earliest;
}

QList<SupplierCompliance> complianceListOf(const QList<Supplier>& suppliers, const LatestChecks& latest,
    const QHash<QString, CompanyRecord>& records, const QDateTime& now)
{
    // The entries stay where they are made; only their small sort keys move.
    struct Rank {
        int priority;
        QString name;
        qsizetype entry;
    };
    const qint64 nowMs = now.toMSecsSinceEpoch();
    std::vector<SupplierCompliance> entries;
    entries.reserve(std::size_t(suppliers.size()));
    std::vector<Rank> ranks;
    ranks.reserve(std::size_t(suppliers.size()));
    for (const Supplier& supplier : suppliers) {
        if (supplier.isService)
            continue;
        const auto record = records.constFind(supplier.id);
        entries.push_back(SupplierCompliance::of(
            supplier, latest, record == records.cend() ? std::nullopt : std::optional<CompanyRecord>(*record)));
        ranks.push_back({entries.back().priorityAt(nowMs), supplier.name.toLower(), qsizetype(entries.size()) - 1});
    }
    std::stable_sort(ranks.begin(), ranks.end(), [](const Rank& a, const Rank& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.name < b.name;
    });
    QList<SupplierCompliance> list;
    list.reserve(qsizetype(ranks.size()));
    for (const Rank& rank : ranks)
        list << std::move(entries[std::size_t(rank.entry)]);
    return list;
}

ComplianceOverview ComplianceOverview::of(const QList<Supplier>& suppliers, const QList<DueDiligenceCheck>& checks,
    const QHash<QString, CompanyRecord>& records, const QDateTime& now)
{
    ComplianceOverview overview;
    overview.latest = latestChecksOf(checks);
    overview.list = complianceListOf(suppliers, overview.latest, records, now);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    overview.actionCount = int(std::ranges::count_if(
        overview.list, [nowMs](const SupplierCompliance& entry) { return entry.needsActionAt(nowMs); }));
    return overview;
}

} // namespace ravelin
