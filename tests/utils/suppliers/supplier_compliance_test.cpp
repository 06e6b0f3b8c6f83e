#include "utils/suppliers/supplier_compliance.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QDateTime kNow(QDate(2026, 6, 1), QTime(12, 0));

DueDiligenceCheck checkOf(CheckType type, CheckOutcome outcome, qint64 daysAgo, QString hmrcName = {})
{
    DueDiligenceCheck check;
    check.id = QString::number(int(type)) + QString::number(daysAgo);
    check.supplierId = QStringLiteral("s1");
    check.supplierName = QStringLiteral("Kestrel Wines");
    check.type = type;
    check.outcome = outcome;
    check.checkedAt = kNow.addDays(-daysAgo);
    if (!hmrcName.isEmpty())
        check.hmrcName = hmrcName;
    return check;
}

TEST(SupplierCompliance, StatusFollowsTheLatestChecksAndHeldReferences)
{
    using enum CheckType;
    using enum CheckOutcome;
    using enum ComplianceStatus;
    struct Row {
        const char* name;
        bool vatHeld;
        QList<DueDiligenceCheck> checks;
        ComplianceStatus status;
    };
    const Row rows[] = {
        {"never checked", false, {}, problem},
        {"AWRS approved, nothing else held", false, {checkOf(awrs, approved, 10)}, verified},
        {"register said no", false, {checkOf(awrs, notFound, 10)}, problem},
        {"a newer approval supersedes a finding", false, {checkOf(awrs, approved, 5), checkOf(awrs, notApproved, 50)}, verified},
        {"VAT number held, never checked", true, {checkOf(awrs, approved, 10)}, partial},
        {"a failed check is outstanding, not a finding", true, {checkOf(awrs, approved, 10), checkOf(vat, error, 3)}, partial},
        {"review overdue", false, {checkOf(awrs, approved, 200)}, partial},
        {"review due within 30 days", false, {checkOf(awrs, approved, 160)}, partial},
        {"name mismatch", false, {checkOf(awrs, approved, 10, QStringLiteral("Osprey Trading Ltd"))}, partial},
    };
    for (const Row& row : rows) {
        Supplier supplier;
        supplier.id = QStringLiteral("s1");
        supplier.awrsUrn = QStringLiteral("XQAW00000123456");
        if (row.vatHeld)
            supplier.vatNumber = QStringLiteral("GB123456789");
        EXPECT_EQ(SupplierCompliance::of(supplier, row.checks, std::nullopt).status(kNow), row.status) << row.name;
    }
}

TEST(SupplierCompliance, NoAwrsReferenceIsAProblemWhateverRan)
{
    Supplier supplier;
    supplier.id = QStringLiteral("s1");
    supplier.vatNumber = QStringLiteral("GB123456789");
    const SupplierCompliance compliance =
        SupplierCompliance::of(supplier, {checkOf(CheckType::vat, CheckOutcome::approved, 1)}, std::nullopt);
    EXPECT_EQ(compliance.status(kNow), ComplianceStatus::problem);
}

} // namespace
