#include "utils/suppliers/supplier_compliance.h"

#include <algorithm>
#include <vector>

namespace ravelin {

namespace {

bool isFinding(const DueDiligenceCheck& check)
{
    return check.outcome == CheckOutcome::notApproved || check.outcome == CheckOutcome::notFound;
}

std::optional<DueDiligenceCheck> found(const LatestChecks& latest, const QString& supplierId, CheckType type)
{
    const auto check = latest.constFind(latestCheckKey(supplierId, type));
    return check == latest.cend() ? std::nullopt : std::optional<DueDiligenceCheck>(*check);
}

} // namespace

QString latestCheckKey(const QString& supplierId, CheckType type)
{
    return supplierId + QLatin1Char('|') + QLatin1String(kCheckTypeNames[std::size_t(type)]);
}

LatestChecks latestChecksOf(const QList<DueDiligenceCheck>& checks)
{
    // Newest first, so the first check of each supplier and kind is its latest; no
    // times need comparing.
    LatestChecks latest;
    latest.reserve(checks.size() / 4 + 1);
    for (const DueDiligenceCheck& check : checks) {
        QString key = latestCheckKey(check.supplierId, check.type);
        if (!latest.contains(key))
            latest.insert(std::move(key), check);
    }
    return latest;
}

SupplierCompliance SupplierCompliance::of(
    Supplier supplier, const LatestChecks& latest, std::optional<CompanyRecord> companyRecord)
{
    SupplierCompliance compliance{std::move(supplier), {}, {}, {}, std::move(companyRecord)};
    compliance.awrsCheck = found(latest, compliance.supplier.id, CheckType::awrs);
    compliance.vatCheck = found(latest, compliance.supplier.id, CheckType::vat);
    compliance.companiesHouseCheck = found(latest, compliance.supplier.id, CheckType::companiesHouse);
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
    DueDiligenceCheck::ReviewStanding standing;
    bool anyDueSoon = false;
    for (const CheckType type : kCheckTypes) {
        if (!latestOf(type))
            continue;
        const DueDiligenceCheck::ReviewStanding one = latestOf(type)->reviewStanding(now);
        standing.overdue = standing.overdue || one.overdue;
        anyDueSoon = anyDueSoon || one.dueSoon;
    }
    standing.dueSoon = !standing.overdue && anyDueSoon;
    return standing;
}

bool SupplierCompliance::isOverdue(const QDateTime& now) const
{
    return std::ranges::any_of(kCheckTypes, [&](CheckType type) { return latestOf(type) && latestOf(type)->isOverdue(now); });
}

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

int SupplierCompliance::priority(const QDateTime& now) const
{
    if (hasFinding())
        return 0;
    if (!canCheck(CheckType::awrs))
        return 1;
    const DueDiligenceCheck::ReviewStanding review = reviewStanding(now);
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

bool SupplierCompliance::needsAction(const QDateTime& now) const
{
    return hasFinding() || !canCheck(CheckType::awrs) || neverChecked() || !uncheckedButRunnable().isEmpty()
        || isOverdue(now);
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
    struct Ranked {
        int priority;
        QString name;
        SupplierCompliance compliance;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(std::size_t(suppliers.size()));
    for (const Supplier& supplier : suppliers) {
        if (supplier.isService)
            continue;
        const auto record = records.constFind(supplier.id);
        SupplierCompliance compliance = SupplierCompliance::of(
            supplier, latest, record == records.cend() ? std::nullopt : std::optional<CompanyRecord>(*record));
        const int priority = compliance.priority(now);
        ranked.push_back({priority, supplier.name.toLower(), std::move(compliance)});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.name < b.name;
    });
    QList<SupplierCompliance> list;
    list.reserve(qsizetype(ranked.size()));
    for (Ranked& entry : ranked)
        list << std::move(entry.compliance);
    return list;
}

} // namespace ravelin
