/*
 * Checks what leaves the due diligence register as a document: the CSV with its dates and its
 * words for missing values, the counts of what is outstanding, and the cut made in a long raw
 * response. checkedRow gives a complete row with nothing outstanding, and the tests change or
 * leave out single values from there.
 */
#include "utils/suppliers/due_diligence_documents.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

RegisterRow checkedRow()
{
    RegisterRow row;
    row.supplierName = QStringLiteral("Oak Cellars");
    row.awrsUrn = QStringLiteral("XQAW00000100000");
    row.vatNumber = QStringLiteral("GB123456789");
    row.companyNumber = QStringLiteral("01234567");
    row.awrsCheckedAt = QDateTime(QDate(2025, 3, 1), QTime(10, 15));
    row.vatCheckedAt = QDateTime(QDate(2025, 3, 2), QTime(10, 15));
    row.companiesHouseCheckedAt = QDateTime(QDate(2025, 3, 3), QTime(10, 15));
    row.awrsOutcome = QStringLiteral("Approved");
    row.vatOutcome = QStringLiteral("Approved");
    row.companiesHouseOutcome = QStringLiteral("Approved");
    row.companyStatus = QStringLiteral("Active");
    row.nextReviewDue = QDateTime(QDate(2025, 8, 31), QTime(10, 15));
    return row;
}

TEST(DueDiligenceRegisterCsv, CellsDatesAndWhatIsNotHeld)
{
    // Has no AWRS number and no check dates, but does have a Companies House outcome.
    RegisterRow unchecked;
    unchecked.supplierName = QStringLiteral("-Dash Drinks");
    unchecked.vatNumber = QStringLiteral("GB999");
    unchecked.companyNumber = QStringLiteral("07654321");
    unchecked.companiesHouseOutcome = QStringLiteral("Check failed");

    const QStringList lines = rowsToCsv(buildDueDiligenceRegisterCsv({checkedRow(), unchecked})).split("\r\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Supplier,AWRS URN,VAT number,Company number,AWRS checked,AWRS result,VAT checked,VAT result,"
                        "Companies House checked,Companies House result,Company status,Next review due");
    EXPECT_EQ(lines[1], "Oak Cellars,XQAW00000100000,GB123456789,01234567,2025-03-01,Approved,2025-03-02,Approved,"
                        "2025-03-03,Approved,Active,2025-08-31");
    // A missing reference is written out as NOT HELD, while a missing date stays empty. An outcome
    // that is not set reads Never checked, but one that is set is shown even without a date, as
    // with Check failed. The leading minus gets an apostrophe so that a spreadsheet takes the name
    // as text.
    EXPECT_EQ(lines[2], "'-Dash Drinks,NOT HELD,GB999,07654321,,Never checked,,Never checked,,Check failed,,");
}

TEST(DueDiligenceRegister, OutstandingCounts)
{
    RegisterRow nothingHeld;
    nothingHeld.supplierName = QStringLiteral("Sole trader");
    nothingHeld.companyStatus = QStringLiteral("");
    RegisterRow dissolved = checkedRow();
    dissolved.companyStatus = QStringLiteral("dissolved");
    RegisterRow active = checkedRow();
    active.companyStatus = QStringLiteral("ACTIVE");

    // Each of the first four counts comes from nothingHeld alone, and notActive from dissolved
    // alone.
    const RegisterCounts counts = RegisterCounts::of({nothingHeld, dissolved, active});
    EXPECT_EQ(counts.notChecked, 1);
    EXPECT_EQ(counts.noAwrsUrn, 1);
    EXPECT_EQ(counts.noVatNumber, 1);
    EXPECT_EQ(counts.noCompanyNumber, 1);
    EXPECT_EQ(counts.notActive, 1) << "active in any case is not counted, nor an empty status";
    EXPECT_FALSE(RegisterCounts::of({checkedRow()}).anyOutstanding());
}

TEST(DueDiligenceCertificate, RawResponseIsCutAfter1200Characters)
{
    const QString whole(1200, u'x');
    EXPECT_EQ(truncateForCertificate(whole), whole);
    // The marker is added after the 1200 characters that are kept, so the result is longer than
    // the limit.
    EXPECT_EQ(truncateForCertificate(whole + u'y'), whole + QStringLiteral("\n\u2026[truncated]"));
}

} // namespace
