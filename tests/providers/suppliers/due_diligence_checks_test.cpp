/*
 * Runs the AWRS, VAT and Companies House checks for one supplier at a time and compares the
 * returned check with what reaches the store, the bucket and the notifier's state. A run is
 * awaited for its own result, while state fed by store listeners arrives later and is polled with
 * processUntil. The tests then break one dependency at a time, be it the lookup, the credentials,
 * the listen, the bucket or the write, and pin down which failures are recorded, returned, logged
 * or thrown.
 */
#include "platform/error.h"
#include "providers/store_due_diligence_device.h"

using namespace ravelin;
using namespace Qt::StringLiterals;
using ravelin::test::await;
using ravelin::test::processUntil;
using CompanyFault = fakes::FakeCheckFunctions::Fault;
using test::kCompany;
using test::kUrn;
using test::kVrn;

namespace {

struct DueDiligenceChecksTest : test::DueDiligenceDevice {};

TEST_F(DueDiligenceChecksTest, EachRunIsRecordedWithItsCertificateAndTheCompanyRecord)
{
    // The URN is in lower case with spaces and a hyphen, and the company number has blanks around
    // it. The checks below must still report kUrn and kCompany, so identifiers are normalised on
    // the way in.
    const Supplier supplier = supplierWith(u"xk aw-0000 0123456"_s, kVrn, u" 01234567 "_s);
    const DueDiligenceCheck awrs = await(checks().runAwrsCheck(supplier));
    EXPECT_EQ(awrs.outcome, CheckOutcome::approved);
    EXPECT_EQ(awrs.identifier, kUrn);
    EXPECT_EQ(awrs.supplierName, u"Kestrel Spirits Ltd"_s);
    EXPECT_EQ(awrs.hmrcName, u"Kestrel Spirits Ltd"_s);
    // The object's path holds the check's own id, so two runs for one supplier keep separate
    // certificates. For this run the path is expected in the document as soon as the await ends,
    // without polling.
    const QString certificate = u"stores/"_s + kStoreId + u"/due_diligence/"_s + awrs.id + u"/certificate.pdf"_s;
    EXPECT_EQ(stored(awrs.id).value(u"pdfStoragePath"_s), certificate);
    ASSERT_TRUE(bucket.object(certificate));
    EXPECT_EQ(bucket.object(certificate)->contentType, u"application/pdf"_s);
    EXPECT_TRUE(bucket.object(certificate)->bytes.startsWith("%PDF"));

    // The VAT and company runs return an optional check, because they can end without one being
    // made; the AWRS run returns a check directly. Hence the ASSERT before the pointer is used.
    const std::optional<DueDiligenceCheck> vat = await(checks().runVatCheck(supplier)).check;
    ASSERT_TRUE(vat);
    EXPECT_EQ(vat->outcome, CheckOutcome::approved);
    EXPECT_EQ(vat->identifier, kVrn);
    const std::optional<DueDiligenceCheck> company = await(checks().runCompaniesHouseCheck(supplier)).check;
    ASSERT_TRUE(company);
    EXPECT_EQ(company->outcome, CheckOutcome::approved);
    EXPECT_EQ(company->identifier, kCompany);
    EXPECT_EQ(company->statusText, u"active"_s);
    // The company record reaches this provider apart from the check's result, so it is waited for.
    ASSERT_TRUE(processUntil([&] { return container->read(companyRecordsProvider).contains(u"s1"_s); }));
    EXPECT_EQ(container->read(companyRecordsProvider).value(u"s1"_s).profile.companyName, u"KESTREL SPIRITS LIMITED"_s);

    ASSERT_TRUE(processUntil([&] { return checks().state().size() == 3; }));
    // The company check ran last and is expected first in the list.
    EXPECT_EQ(checks().state().first().type, CheckType::companiesHouse);
    // all_of is true of an empty list, so this only means something after the wait for three
    // checks above.
    EXPECT_TRUE(processUntil([&] {
        return std::ranges::all_of(checks().state(), [](const DueDiligenceCheck& c) { return c.pdfStoragePath.has_value(); });
    }));
}

TEST_F(DueDiligenceChecksTest, FailedLookupsAreRecordedAsSuchAndUnavailableOnesNotAtAll)
{
    // A record from an earlier lookup, with a fixed fetch time, so that any later overwrite shows
    // when the whole record is compared.
    CompanyRecord kept;
    kept.supplierId = u"s1"_s;
    kept.companyNumber = kCompany;
    kept.fetchedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
    kept.profile.companyStatus = u"active"_s;
    await(repository()->upsertCompanyRecord(kept));

    // Three blanks count as a malformed URN, not as a missing check: the run is still made and has
    // an outcome.
    const DueDiligenceCheck blanks = await(checks().runAwrsCheck(supplierWith(u"   "_s, {}, {})));
    EXPECT_EQ(blanks.outcome, CheckOutcome::invalidFormat);
    // QString treats null and empty as equal, so either passes.
    EXPECT_EQ(blanks.identifier, QString());
    // The register page says it holds no such entry: a finding against the supplier.
    EXPECT_EQ(await(checks().runAwrsCheck(supplierWith(u"XKAW00000999999"_s, {}, {}))).outcome, CheckOutcome::notApproved);
    // A blank company number is handled the other way: no check, just the reason in notMade, and
    // no call to lookupCompany. The call count is taken here because the rows below do call it.
    const CheckRun noNumber = await(checks().runCompaniesHouseCheck(supplierWith({}, {}, u"  "_s)));
    EXPECT_FALSE(noNumber.check);
    EXPECT_EQ(noNumber.notMade, DueDiligenceNotifier::kNoCompanyNumber);
    EXPECT_TRUE(functions.bodiesOf(u"lookupCompany"_s).isEmpty());

    // Both a gateway failure and a body of the wrong shape must end as an error with a text, and
    // never as a finding that the company doesn't exist.
    const struct {
        CompanyFault fault;
        CheckOutcome outcome;
    } faults[] = {{CompanyFault::badGateway, CheckOutcome::error}, {CompanyFault::arrayBody, CheckOutcome::error}};
    for (const auto& row : faults) {
        functions.setFault(kCompany, row.fault);
        const std::optional<DueDiligenceCheck> check = await(checks().runCompaniesHouseCheck(supplierWith({}, {}, kCompany))).check;
        ASSERT_TRUE(check);
        EXPECT_EQ(check->outcome, row.outcome);
        EXPECT_TRUE(check->errorMessage && !check->errorMessage->isEmpty());
    }
    functions.setFault(kCompany, CompanyFault::none);
    // Here the lookup is answered and the number is unknown, which gives notFound rather than
    // error.
    const std::optional<DueDiligenceCheck> unknown
        = await(checks().runCompaniesHouseCheck(supplierWith({}, {}, u"99999999"_s))).check;
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->outcome, CheckOutcome::notFound);
    // No failure answer replaced the stored record.
    EXPECT_EQ(CompanyRecord::fromMap(await(store->get(path(u"supplier_company_records/s1"_s))).data), kept);

    // Without credentials the VAT check isn't made: the caller gets a reason, and the number of
    // held checks stays as it was.
    functions.setHasCredentials(false);
    const qsizetype before = checks().state().size();
    const CheckRun unconfigured = await(checks().runVatCheck(supplierWith({}, kVrn, {})));
    EXPECT_FALSE(unconfigured.check);
    EXPECT_EQ(unconfigured.notMade, HmrcCheckService::kVatNotConfigured);
    EXPECT_EQ(checks().state().size(), before);
}

TEST_F(DueDiligenceChecksTest, AStreamErrorIsLoggedUnderItsOwnText)
{
    // The refusal has to be in place before the provider is rebuilt, since it is the new
    // notifier's listen that must fail.
    refusing->refuseListens(u"due_diligence_checks"_s);
    container->invalidate(dueDiligenceProvider);
    container->read(dueDiligenceProvider);
    EXPECT_TRUE(processUntil([] {
        return platform::CrashLog::read().value_or(QString()).contains(
            u"FIRESTORE due_diligence stream error: "_s + test::RefusingStore::kRefusedRead);
    }));
}

TEST_F(DueDiligenceChecksTest, AFailedWriteIsSaidAndAFailedCertificateLeavesTheCheckWithoutOne)
{
    storageAccepts = false;
    const DueDiligenceCheck check = await(checks().runAwrsCheck(supplierWith(kUrn, {}, {})));
    EXPECT_EQ(check.outcome, CheckOutcome::approved);
    EXPECT_FALSE(stored(check.id).contains(u"pdfStoragePath"_s));
    // The result is the failure text, so an empty optional means that the certificate was
    // attached. The same check is tried twice: with storage refusing, then with it accepting
    // again.
    const std::optional<QString> failure = await(checks().attachCertificate(check, std::nullopt));
    EXPECT_TRUE(failure && !failure->isEmpty());
    storageAccepts = true;
    EXPECT_FALSE(await(checks().attachCertificate(check, std::nullopt)));
    EXPECT_TRUE(stored(check.id).contains(u"pdfStoragePath"_s));

    // A refused write of the check itself is thrown, unlike a refused certificate, which leaves
    // the approved check standing. The message joins the notifier's own prefix to the store's
    // text.
    refusing->refuse(u"due_diligence_checks"_s);
    try {
        await(checks().runAwrsCheck(supplierWith(kUrn, {}, {})));
        ADD_FAILURE() << "the refused write was not reported";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), DueDiligenceNotifier::kRecordFailed + test::RefusingStore::kRefused);
    }
}

} // namespace
