/*
 * Follows suppliers and their checks through the register: entryOf joins a supplier to its latest
 * checks, RegisterTallies counts and filters the entries, and other functions turn an entry into
 * cell texts, tones, notes, tooltips and an export row. Times are counted back from one fixed
 * moment, so the results do not depend on the day the tests run.
 */
#include "utils/suppliers/due_diligence_register.h"

#include "design/status_tone.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QDateTime kNow(QDate(2026, 6, 1), QTime(12, 0));

// The id is made from the supplier and the type, so two checks of one type for one supplier would
// share an id. A larger daysAgo means an older check.
DueDiligenceCheck checkOf(const QString& supplierId, CheckType type, CheckOutcome outcome, qint64 daysAgo)
{
    DueDiligenceCheck check;
    check.id = supplierId + QString::number(int(type));
    check.supplierId = supplierId;
    check.supplierName = QStringLiteral("Kestrel Wines");
    check.type = type;
    check.outcome = outcome;
    check.checkedAt = kNow.addDays(-daysAgo);
    return check;
}

// The id doubles as the name. No company record is passed; a test that needs one sets
// companyRecord on the result.
SupplierCompliance entryOf(const QString& id, std::optional<QString> awrs, std::optional<QString> vat,
    std::optional<QString> company, const QList<DueDiligenceCheck>& checks)
{
    Supplier supplier;
    supplier.id = id;
    supplier.name = id;
    supplier.awrsUrn = std::move(awrs);
    supplier.vatNumber = std::move(vat);
    supplier.companyRegNumber = std::move(company);
    return SupplierCompliance::of(supplier, latestChecksOf(checks), std::nullopt);
}

TEST(DueDiligenceRegister, CountsBannerCellsAndToneOfSuppliersWithAndWithoutReferences)
{
    const SupplierCompliance none = entryOf(QStringLiteral("none"), {}, {}, {}, {});
    // Blanks count as a held AWRS or VAT reference but not as a held company number, and the
    // figures below rest on this.
    const SupplierCompliance blanks = entryOf(QStringLiteral("blanks"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("  "), {});
    const SupplierCompliance failed = entryOf(QStringLiteral("failed"), QStringLiteral("XQAW00000123456"), {}, {},
        {checkOf(QStringLiteral("failed"), CheckType::awrs, CheckOutcome::error, 1)});
    const SupplierCompliance refused = entryOf(QStringLiteral("refused"), QStringLiteral("XQAW00000123456"),
        QStringLiteral("GB1"), QStringLiteral("123"), {checkOf(QStringLiteral("refused"), CheckType::vat, CheckOutcome::notApproved, 3)});
    const QList<SupplierCompliance> list{none, blanks, failed, refused};

    const RegisterTallies tallies = RegisterTallies::of(list, kNow, RegisterFilter::all);
    // The first chip counts the whole list. The last two match the filters further down: one
    // supplier not approved, and two never checked, none and blanks. A failed attempt still counts
    // as a check, so failed is not among them.
    EXPECT_EQ(tallies.chips, (std::array<qint64, 4>{4, 4, 1, 2}));
    // Only none has nothing to run; blanks still has the two references that count as held.
    EXPECT_EQ(tallies.runnable, 3);
    // In the order AWRS, VAT, company number: none lacks all three, failed lacks the last two and
    // blanks only the last, which gives 1, 2 and 3.
    EXPECT_EQ(tallies.missing, (std::array<qint64, 3>{1, 2, 3}));
    EXPECT_EQ(missingReferenceBanner(tallies.missing),
        QStringLiteral("Some checks cannot be run because no reference is held: 1 without a AWRS reference, 2 without a "
                       "VAT number, 3 without a company number. AWRS and VAT references are printed on the supplier's "
                       "invoices \u2014 add them on the supplier's Compliance tab, or import an invoice and the app will "
                       "offer to save what it finds."));
    EXPECT_TRUE(missingReferenceBanner({0, 0, 0}).isEmpty());
    EXPECT_EQ(tallies.shown, list);
    EXPECT_EQ(RegisterTallies::of(list, kNow, RegisterFilter::notApproved).shown, QList<SupplierCompliance>{refused});
    EXPECT_EQ(RegisterTallies::of(list, kNow, RegisterFilter::neverChecked).shown, (QList<SupplierCompliance>{none, blanks}));

    // The reference is looked at before the history: without one the cell says so, and Never
    // checked is kept for a reference that could be checked.
    EXPECT_EQ(checkCellStatus(none, CheckType::vat).text, QStringLiteral("No reference"));
    EXPECT_EQ(checkCellStatus(blanks, CheckType::vat).text, QStringLiteral("Never checked"));
    EXPECT_EQ(checkCellStatus(blanks, CheckType::companiesHouse).text, QStringLiteral("No reference"));
    const CheckCellStatus failedCell = checkCellStatus(failed, CheckType::awrs);
    EXPECT_EQ(failedCell.text, QStringLiteral("Check failed"));
    // An error means that the check gave no answer, so it is a warning and not as bad as a
    // refusal.
    EXPECT_EQ(failedCell.tone, StatusTone::warning);

    // A refusal makes the row bad and having no references makes it a warning, while a supplier
    // with all three and no checks yet stays neutral.
    EXPECT_EQ(registerRowTone(refused, kNow), StatusTone::bad);
    EXPECT_EQ(registerRowTone(none, kNow), StatusTone::warning);
    EXPECT_EQ(registerRowTone(entryOf(QStringLiteral("all"), QStringLiteral("U"), QStringLiteral("V"), QStringLiteral("C"), {}), kNow),
        StatusTone::neutral);
    EXPECT_EQ(registerNotes(failed).size(), 1);
    EXPECT_TRUE(registerNotes(failed).first().text.startsWith(QStringLiteral("AWRS: The check could not be completed.")));

    EXPECT_EQ(checkNowToolTip(none.runnableChecks()), QStringLiteral("Add a reference first \u2014 nothing can be checked"));
    EXPECT_EQ(checkNowToolTip(refused.runnableChecks()), QStringLiteral("Check now (AWRS, VAT, Companies House)"));
    EXPECT_EQ(checkAllToolTip(0), QStringLiteral("No suppliers have a reference to check"));
}

TEST(DueDiligenceRegister, ExportRowsTakeTheRecordsStatusElseTheCheckAndTheEarliestReview)
{
    DueDiligenceCheck company = checkOf(QStringLiteral("s"), CheckType::companiesHouse, CheckOutcome::notApproved, 10);
    company.statusText = QStringLiteral("dissolved");
    const DueDiligenceCheck awrs = checkOf(QStringLiteral("s"), CheckType::awrs, CheckOutcome::approved, 20);
    // There is no VAT check, so its outcome stays unset in the export row instead of becoming a
    // text.
    SupplierCompliance entry = entryOf(QStringLiteral("s"), QStringLiteral("U"), {}, QStringLiteral("C"), {company, awrs});
    RegisterRow row = registerRowOf(entry);
    // With no company record, the status comes from the Companies House check.
    EXPECT_EQ(row.companyStatus, QStringLiteral("dissolved"));
    EXPECT_EQ(row.awrsOutcome, QStringLiteral("Approved"));
    EXPECT_FALSE(row.vatOutcome);
    // The AWRS check is 20 days old and the company check 10, so the older one falls due first.
    EXPECT_EQ(row.nextReviewDue, awrs.nextReviewDue());
    CompanyRecord record;
    record.profile.companyStatus = QStringLiteral("liquidation");
    entry.companyRecord = record;
    // Once a record is there, its status wins over the dissolved still held in the check.
    EXPECT_EQ(registerRowOf(entry).companyStatus, QStringLiteral("liquidation"));
}

TEST(DueDiligenceRegister, CheckOneSummaryTakesTheWorstTone)
{
    const auto check = [](CheckType type, CheckOutcome outcome) { return checkOf(QStringLiteral("s"), type, outcome, 0); };
    EXPECT_EQ(checkOneSummary(QStringLiteral("Osprey"), {}).text, QStringLiteral("Osprey: no checks could be run."));
    // The text lists the checks in the order given, but the tone is the worst among them: an error
    // outweighs an approval and gives a warning, and below, notFound outweighs an error and gives
    // bad.
    const CheckOneSummary mixed = checkOneSummary(QStringLiteral("Osprey"),
        {check(CheckType::awrs, CheckOutcome::approved), check(CheckType::vat, CheckOutcome::error)});
    EXPECT_EQ(mixed.text, QStringLiteral("Osprey \u2014 AWRS: Approved \u00B7 VAT: Check failed"));
    EXPECT_EQ(mixed.tone, StatusTone::warning);
    EXPECT_EQ(checkOneSummary(QStringLiteral("O"), {check(CheckType::awrs, CheckOutcome::approved)}).tone, StatusTone::good);
    EXPECT_EQ(checkOneSummary(QStringLiteral("O"),
                  {check(CheckType::awrs, CheckOutcome::error), check(CheckType::vat, CheckOutcome::notFound)})
                  .tone,
        StatusTone::bad);
}

} // namespace
