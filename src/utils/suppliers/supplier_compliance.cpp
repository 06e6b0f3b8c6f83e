#include "utils/suppliers/supplier_compliance.h"

#include <algorithm>

namespace ravelin {

namespace {

bool held(const std::optional<QString>& value) { return value && !value->trimmed().isEmpty(); }

std::optional<DueDiligenceCheck> latest(const QList<DueDiligenceCheck>& checks, const QString& supplierId, CheckType type)
{
    std::optional<DueDiligenceCheck> found;
    for (const DueDiligenceCheck& check : checks) {
        if (check.supplierId == supplierId && check.type == type && (!found || check.checkedAt > found->checkedAt))
            found = check;
    }
    return found;
}

} // namespace

SupplierCompliance SupplierCompliance::of(
    Supplier supplier, const QList<DueDiligenceCheck>& checks, std::optional<CompanyRecord> companyRecord)
{
    SupplierCompliance compliance{std::move(supplier), {}, {}, {}, std::move(companyRecord)};
    compliance.awrsCheck = latest(checks, compliance.supplier.id, CheckType::awrs);
    compliance.vatCheck = latest(checks, compliance.supplier.id, CheckType::vat);
    compliance.companiesHouseCheck = latest(checks, compliance.supplier.id, CheckType::companiesHouse);
    return compliance;
}

bool SupplierCompliance::canCheck(CheckType type) const
{
    switch (type) {
    case CheckType::awrs:
        return held(supplier.awrsUrn);
    case CheckType::vat:
        return held(supplier.vatNumber);
    case CheckType::companiesHouse:
        break;
    }
    return held(supplier.companyRegNumber);
}

QList<DueDiligenceCheck> SupplierCompliance::ran() const
{
    QList<DueDiligenceCheck> checks;
    for (const std::optional<DueDiligenceCheck>* check : {&awrsCheck, &vatCheck, &companiesHouseCheck}) {
        if (*check)
            checks << **check;
    }
    return checks;
}

ComplianceStatus SupplierCompliance::status(const QDateTime& now) const
{
    const QList<DueDiligenceCheck> checks = ran();
    const auto any = [&checks](auto test) { return std::any_of(checks.cbegin(), checks.cend(), test); };
    const bool finding = any([](const DueDiligenceCheck& c) {
        return c.outcome == CheckOutcome::notApproved || c.outcome == CheckOutcome::notFound;
    });
    if (finding || !canCheck(CheckType::awrs) || checks.isEmpty())
        return ComplianceStatus::problem;
    const bool uncheckedButRunnable = (canCheck(CheckType::awrs) && !awrsCheck) || (canCheck(CheckType::vat) && !vatCheck)
        || (canCheck(CheckType::companiesHouse) && !companiesHouseCheck);
    if (uncheckedButRunnable || any([&now](const DueDiligenceCheck& c) { return c.isOverdue(now); })
        || any([](const DueDiligenceCheck& c) { return c.nameLooksMismatched(); })
        || any([&now](const DueDiligenceCheck& c) { return c.isDueSoon(now); }))
        return ComplianceStatus::partial;
    return ComplianceStatus::verified;
}

} // namespace ravelin
