/*
 * Checks how a supplier's references and due diligence checks are turned into a compliance
 * standing. The checks are first reduced to the latest of each kind per supplier, and that result
 * is combined with the supplier into an entry. Status, priority and the need for action are then
 * asked of the entry for a given moment, which is why a fixed time is passed throughout. The list
 * at the end builds such entries for many suppliers and sorts them by urgency.
 */
#include "utils/suppliers/supplier_compliance.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Fixed, so that the ages of checks and the review dates do not move with the clock.
const QDateTime kComplianceNow(QDate(2026, 6, 1), QTime(12, 0));

// The id is made from the kind and the age, so two checks of the same kind and day share it; a
// test that must tell such checks apart sets its own. An empty HMRC name leaves the field unset
// rather than holding an empty text.
DueDiligenceCheck complianceCheckOf(CheckType type, CheckOutcome outcome, qint64 daysAgo, QString hmrcName = {})
{
    DueDiligenceCheck check;
    check.id = QString::number(int(type)) + QString::number(daysAgo);
    check.supplierId = QStringLiteral("s1");
    check.supplierName = QStringLiteral("Kestrel Wines");
    check.type = type;
    check.outcome = outcome;
    check.checkedAt = kComplianceNow.addDays(-daysAgo);
    if (!hmrcName.isEmpty())
        check.hmrcName = hmrcName;
    return check;
}

// References not passed stay absent, which is not the same as holding blanks, as a later test
// shows.
Supplier complianceSupplierOf(std::optional<QString> awrs, std::optional<QString> vat = {}, std::optional<QString> company = {})
{
    Supplier supplier;
    supplier.id = QStringLiteral("s1");
    supplier.name = QStringLiteral("Kestrel Wines");
    supplier.awrsUrn = std::move(awrs);
    supplier.vatNumber = std::move(vat);
    supplier.companyRegNumber = std::move(company);
    return supplier;
}

const QString kUrn = QStringLiteral("XQAW00000123456");
// The check digits do not work out (112 + 89 = 201, no multiple of 97, nor is 256), yet a supplier
// with this number reaches verified: what counts is that a number is held and its check approved.
const QString kVat = QStringLiteral("GB123456789");

TEST(SupplierCompliance, StandingRankAndActionFollowTheLatestChecksAndHeldReferences)
{
    using enum CheckType;
    using enum CheckOutcome;
    using enum ComplianceStatus;
    struct Row {
        const char* name;
        Supplier supplier;
        QList<DueDiligenceCheck> checks;
        ComplianceStatus status;
        // From 0, the most urgent, to 7, where nothing is left to do.
        int priority;
        // Not a cut-off on the priority: 4, a differing business name, and 6, a review due soon,
        // need no action, while 5, a VAT number never checked, does.
        bool needsAction;
    };
    // The ages place the review date: a check 150 days old is not yet due within 30 days, one of
    // 160 is, and one of 200 is overdue. A finding such as notFound ranks 0 and makes the supplier
    // a problem, while a check that ended in an error ranks 2 and leaves it partial. A missing
    // company number does not stand in the way of verified, but a missing AWRS reference makes a
    // problem whatever the other checks say.
    const Row rows[] = {
        {"both approved within 150 days, no company number", complianceSupplierOf(kUrn, kVat),
            {complianceCheckOf(awrs, approved, 150), complianceCheckOf(vat, approved, 20)}, verified, 7, false},
        {"no AWRS reference despite an approved VAT check", complianceSupplierOf({}, kVat), {complianceCheckOf(vat, approved, 20)}, problem, 1,
            true},
        {"only a failed AWRS check", complianceSupplierOf(kUrn), {complianceCheckOf(awrs, error, 1)}, partial, 2, true},
        {"AWRS not found beside an approved VAT check", complianceSupplierOf(kUrn, kVat),
            {complianceCheckOf(awrs, notFound, 1), complianceCheckOf(vat, approved, 1)}, problem, 0, true},
        {"an approved AWRS check naming another business", complianceSupplierOf(kUrn),
            {complianceCheckOf(awrs, approved, 10, QStringLiteral("Osprey Trading Ltd"))}, partial, 4, false},
        {"references held, never checked", complianceSupplierOf(kUrn, kVat), {}, problem, 3, true},
        {"VAT number held but never checked", complianceSupplierOf(kUrn, kVat), {complianceCheckOf(awrs, approved, 10)}, partial, 5, true},
        {"review due within 30 days", complianceSupplierOf(kUrn), {complianceCheckOf(awrs, approved, 160)}, partial, 6, false},
        {"review overdue", complianceSupplierOf(kUrn), {complianceCheckOf(awrs, approved, 200)}, partial, 2, true},
        {"a newer approval supersedes a finding", complianceSupplierOf(kUrn), {complianceCheckOf(awrs, approved, 5), complianceCheckOf(awrs, notApproved, 50)},
            verified, 7, false},
        {"a company number of blanks is not held", complianceSupplierOf(kUrn, {}, QStringLiteral("   ")), {complianceCheckOf(awrs, approved, 10)},
            verified, 7, false},
    };
    for (const Row& row : rows) {
        const SupplierCompliance compliance = SupplierCompliance::of(row.supplier, latestChecksOf(row.checks), std::nullopt);
        EXPECT_EQ(compliance.status(kComplianceNow), row.status) << row.name;
        EXPECT_EQ(compliance.priority(kComplianceNow), row.priority) << row.name;
        EXPECT_EQ(compliance.needsAction(kComplianceNow), row.needsAction) << row.name;
    }
}

// AWRS and VAT texts of blanks still count as held, so their checks can be run, while a company
// number of blanks is missing. An empty text, as the VAT number of the second supplier, is missing
// like an absent one. Of the three, only a missing AWRS reference is a blocking gap.
TEST(SupplierCompliance, BlankReferencesCountAsHeldExceptTheCompanyNumber)
{
    const SupplierCompliance blanks =
        SupplierCompliance::of(complianceSupplierOf(QStringLiteral("  "), QStringLiteral(" "), QStringLiteral("\t ")), {}, std::nullopt);
    EXPECT_EQ(blanks.runnableChecks(), (QList<CheckType>{CheckType::awrs, CheckType::vat}));
    EXPECT_EQ(blanks.missingReferences(), QList<CheckType>{CheckType::companiesHouse});
    EXPECT_TRUE(blanks.blockingGaps().isEmpty());
    EXPECT_TRUE(blanks.cannotCheckCompaniesHouse());

    const SupplierCompliance none = SupplierCompliance::of(complianceSupplierOf({}, QString()), {}, std::nullopt);
    EXPECT_EQ(none.missingReferences(), (QList<CheckType>{CheckType::awrs, CheckType::vat, CheckType::companiesHouse}));
    EXPECT_EQ(none.blockingGaps(), QList<CheckType>{CheckType::awrs});
    // Without a check there is no date to count a review from.
    EXPECT_FALSE(none.nextReviewDue());
}

TEST(SupplierCompliance, LatestChecksKeepTheNewestAndOfEqualTimesTheFirstListed)
{
    DueDiligenceCheck first = complianceCheckOf(CheckType::awrs, CheckOutcome::approved, 10);
    first.id = QStringLiteral("first");
    // Copied with its time, so the two tie and only their place in the list decides.
    DueDiligenceCheck second = first;
    second.id = QStringLiteral("second");
    const DueDiligenceCheck older = complianceCheckOf(CheckType::awrs, CheckOutcome::notFound, 40);
    const DueDiligenceCheck vat = complianceCheckOf(CheckType::vat, CheckOutcome::approved, 100);
    const LatestChecks latest = latestChecksOf({first, second, older, vat});
    // The size counts suppliers, not checks: four checks of one supplier give 1.
    ASSERT_EQ(latest.size(), 1);
    const auto ofSupplier = latest.forSupplier(QStringLiteral("s1"));
    // The checks of a supplier lie at the position of their kind, and a kind never checked has an
    // empty place there.
    EXPECT_EQ(ofSupplier[std::size_t(CheckType::awrs)]->id, QStringLiteral("first"));
    EXPECT_EQ(ofSupplier[std::size_t(CheckType::vat)]->id, vat.id);
    EXPECT_FALSE(ofSupplier[std::size_t(CheckType::companiesHouse)]);
    const SupplierCompliance compliance = SupplierCompliance::of(complianceSupplierOf(kUrn, kVat), latest, std::nullopt);
    // The earliest review date counts: the VAT check is 100 days old and the AWRS one 10, so the
    // VAT review comes first.
    EXPECT_EQ(compliance.nextReviewDue(), vat.nextReviewDue());
    EXPECT_EQ(compliance.ran().size(), 2);
}

// Equality goes by the checks that were kept, not by their order in the source list or by older
// ones passed over. A change to one check, a supplier missing or a kind missing must each make two
// results unequal, or a caller comparing them would overlook it.
TEST(SupplierCompliance, LatestChecksAndEntriesCompareByTheirChecksNotWhereTheyLie)
{
    const DueDiligenceCheck awrs = complianceCheckOf(CheckType::awrs, CheckOutcome::approved, 10);
    const DueDiligenceCheck vat = complianceCheckOf(CheckType::vat, CheckOutcome::approved, 20);
    const DueDiligenceCheck older = complianceCheckOf(CheckType::awrs, CheckOutcome::notFound, 40);
    DueDiligenceCheck other = awrs;
    // The same check for a second supplier, so that one can drop out without touching the first.
    other.supplierId = QStringLiteral("s2");
    const LatestChecks latest = latestChecksOf({awrs, vat, other});
    // The same latest checks with an older one between them, which is not among them.
    const LatestChecks same = latestChecksOf({other, vat, awrs, older});
    EXPECT_EQ(latest, same);
    const DueDiligenceCheck certified = awrs.withPdfStoragePath(QStringLiteral("certificates/a.pdf"));
    EXPECT_NE(latest, latestChecksOf({certified, vat, other})) << "a check changed";
    EXPECT_NE(latest, latestChecksOf({awrs, vat})) << "a supplier's checks gone";
    EXPECT_NE(latest, latestChecksOf({awrs, other})) << "a kind's check gone";

    const Supplier supplier = complianceSupplierOf(kUrn, kVat);
    // Entries follow the same rule: built from the two differently ordered lists they are equal,
    // and they differ once a check has changed or the checks are gone.
    EXPECT_EQ(SupplierCompliance::of(supplier, latest, std::nullopt), SupplierCompliance::of(supplier, same, std::nullopt));
    EXPECT_NE(SupplierCompliance::of(supplier, latest, std::nullopt),
        SupplierCompliance::of(supplier, latestChecksOf({certified, vat}), std::nullopt));
    EXPECT_NE(SupplierCompliance::of(supplier, latest, std::nullopt), SupplierCompliance::of(supplier, {}, std::nullopt));
}

// Alpha and beta lack an AWRS reference and share priority 1, so their names decide, while Zed has
// an approved check, ranks 7 and goes last although it was passed in first.
TEST(SupplierCompliance, ListLeavesOutServiceSuppliersAndRanksByPriorityThenCaselessName)
{
    const auto named = [](QString id, QString name, std::optional<QString> awrs) {
        Supplier supplier = complianceSupplierOf(std::move(awrs));
        supplier.id = std::move(id);
        supplier.name = std::move(name);
        return supplier;
    };
    // Without a reference and with the first name in the alphabet it would head the list, so its
    // absence shows that service suppliers are left out.
    Supplier service = named(QStringLiteral("svc"), QStringLiteral("Aardvark Cleaning"), {});
    service.isService = true;
    DueDiligenceCheck checked = complianceCheckOf(CheckType::awrs, CheckOutcome::approved, 10);
    // Checks find their supplier by this id; left at "s1" it would belong to none in the list and
    // Zed would count as never checked.
    checked.supplierId = QStringLiteral("ok");
    const QList<SupplierCompliance> list = complianceListOf(
        {named(QStringLiteral("ok"), QStringLiteral("Zed"), kUrn), named(QStringLiteral("b"), QStringLiteral("beta"), {}),
            service, named(QStringLiteral("a"), QStringLiteral("Alpha"), {})},
        latestChecksOf({checked}), {}, kComplianceNow);
    QStringList order;
    for (const SupplierCompliance& entry : list)
        order << entry.supplier.id;
    EXPECT_EQ(order, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("ok")}));
}

} // namespace
