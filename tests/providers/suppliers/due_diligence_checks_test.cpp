#include "app/area_list.h"
#include "fakes/fake_awrs_register.h"
#include "fakes/fake_check_functions.h"
#include "fakes/fake_sign_in.h"
#include "fakes/fake_storage.h"
#include "platform/cloud/cloud_auth_service.h"
#include "platform/cloud/cloud_file_storage.h"
#include "platform/cloud/https_cloud_functions.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "platform/memory_secure_store.h"
#include "providers/store_fixture.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "providers/suppliers/due_diligence_service_providers.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "support/cloud/cloud_test_support.h"
#include "support/refusing_store.h"
#include "support/test_pki.h"

#include <QJsonDocument>

using namespace ravelin;
using namespace Qt::StringLiterals;
using ravelin::test::await;
using ravelin::test::processUntil;
using CompanyFault = fakes::FakeCheckFunctions::Fault;

namespace {

const QString kUrn = u"XKAW00000123456"_s;
const QString kVrn = u"GB220430231"_s;
const QString kCompany = u"01234567"_s;

fakes::FakeCheckFunctions::Company activeCompany()
{
    fakes::FakeCheckFunctions::Company company;
    company.profile = QJsonDocument::fromJson(R"({"company_name": "KESTREL SPIRITS LIMITED", "company_number": "01234567",
        "company_status": "active", "registered_office_address": {"address_line_1": "1 High Street", "locality": "Leeds"}})")
                          .object();
    company.accounts = QJsonDocument::fromJson(R"({"available": false, "periods": []})").object();
    return company;
}

// The due-diligence state on a signed-in device of the embedded store, asking the
// loopback register, check functions and file storage.
struct DueDiligenceChecksTest : test::StoreFixture {
    std::shared_ptr<test::RefusingStore> refusing = std::make_shared<test::RefusingStore>(store);
    test::TestPki* pki = nullptr;
    std::unique_ptr<fakes::FakeAwrsRegister> registry;
    fakes::FakeSignIn cloudSignIn;
    fakes::FakeCheckFunctions functions{cloudSignIn};
    std::unique_ptr<platform::CloudAuthService> cloudAuth;
    fakes::FakeStorage bucket{u"demo-ravelin.appspot.com"_s};
    bool storageAccepts = true;

    void SetUp() override
    {
        pki = test::TestPki::shared();
        if (!pki)
            GTEST_SKIP() << test::TestPki::skipReason().toStdString();
        platform::CrashLog::init();
        store = refusing;
        registry = std::make_unique<fakes::FakeAwrsRegister>(pki->serverConfiguration());
        registry->addEntry(kUrn, {u"Approved"_s, u"Kestrel Spirits Ltd"_s, {u"1 High St"_s, u"Leeds"_s}});
        functions.addVatRegistration(u"220430231"_s,
            fakes::FakeCheckFunctions::vatLookup(u"KESTREL SPIRITS LTD"_s, u"220430231"_s, {u"1 High Street"_s}, u"LS1 1AA"_s));
        functions.addCompany(kCompany, activeCompany());
        cloudSignIn.addAccount(u"manager@kestrel.example"_s, u"secret-1"_s);
        platform::CloudAuthOptions authOptions;
        authOptions.apiKey = cloudSignIn.apiKey();
        authOptions.identityToolkitUrl = cloudSignIn.baseUrl();
        authOptions.secureTokenUrl = cloudSignIn.baseUrl();
        authOptions.timeoutMs = 3000;
        cloudAuth = std::make_unique<platform::CloudAuthService>(
            authOptions, test::testNetwork(), std::make_shared<platform::MemorySecureStore>());
        ASSERT_TRUE(processUntil([&] { return cloudAuth->hasInitialState(); }));
        await(cloudAuth->signIn(u"manager@kestrel.example"_s, u"secret-1"_s));
        bucket.setTokenCheck([this](const QString& token) { return storageAccepts && token == u"id-token-1"_s; });

        areas = app::applicationAreas();
        configure();
        AwrsServiceOptions awrs;
        awrs.registerHost = registry->baseUrl();
        awrs.network = &test::testNetwork();
        awrs.tls = pki->clientConfiguration();
        platform::CloudAuthService* tokens = cloudAuth.get();
        const auto hmrc = std::make_shared<HmrcCheckService>(std::make_shared<platform::HttpsCloudFunctions>(
            functions.baseUrl().toString(), test::testNetwork(), [tokens](bool refresh) { return tokens->idToken(refresh); }));
        const auto files = std::make_shared<platform::CloudFileStorage>(
            platform::CloudFileStorageOptions{bucket.bucket(), bucket.baseUrl(), 3000}, test::testNetwork(),
            [](bool) -> QCoro::Task<QString> { co_return u"id-token-1"_s; });
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(preferencesProvider, prefs),
            state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(secureStoreProvider, secrets),
            state::overrideWithValue(documentStoreProvider, store),
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, auth),
            state::overrideWithValue(areaRegistryProvider, areas),
            state::overrideWithValue(boxStoreProvider, &boxes),
            state::overrideWithValue(awrsServiceProvider, std::make_shared<AwrsService>(awrs)),
            state::overrideWithValue(hmrcCheckServiceProvider, hmrc),
            state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(fileStorageProvider, files),
        });
        ASSERT_TRUE(processUntil([&] { return !container->read(configProvider).isLoading(); }));
        signIn();
        container->read(dueDiligenceProvider);
    }

    DueDiligenceNotifier& checks() { return container->notifier(dueDiligenceProvider); }
    std::shared_ptr<FirestoreDueDiligenceRepository> repository() { return container->read(dueDiligenceRepositoryProvider); }
    QVariantMap stored(const QString& id) { return await(store->get(path(u"due_diligence_checks/"_s + id))).data; }

    Supplier supplierWith(std::optional<QString> urn, std::optional<QString> vrn, std::optional<QString> company)
    {
        Supplier supplier;
        supplier.id = u"s1"_s;
        supplier.name = u"Kestrel"_s;
        supplier.legalName = u"Kestrel Spirits Ltd"_s;
        supplier.awrsUrn = std::move(urn);
        supplier.vatNumber = std::move(vrn);
        supplier.companyRegNumber = std::move(company);
        return supplier;
    }
};

TEST_F(DueDiligenceChecksTest, EachRunIsRecordedWithItsCertificateAndTheCompanyRecord)
{
    const Supplier supplier = supplierWith(u"xk aw-0000 0123456"_s, kVrn, u" 01234567 "_s);
    const DueDiligenceCheck awrs = await(checks().runAwrsCheck(supplier));
    EXPECT_EQ(awrs.outcome, CheckOutcome::approved);
    EXPECT_EQ(awrs.identifier, kUrn);
    EXPECT_EQ(awrs.supplierName, u"Kestrel Spirits Ltd"_s);
    EXPECT_EQ(awrs.hmrcName, u"Kestrel Spirits Ltd"_s);
    const QString certificate = u"stores/"_s + kStoreId + u"/due_diligence/"_s + awrs.id + u"/certificate.pdf"_s;
    EXPECT_EQ(stored(awrs.id).value(u"pdfStoragePath"_s), certificate);
    ASSERT_TRUE(bucket.object(certificate));
    EXPECT_EQ(bucket.object(certificate)->contentType, u"application/pdf"_s);
    EXPECT_TRUE(bucket.object(certificate)->bytes.startsWith("%PDF"));

    const std::optional<DueDiligenceCheck> vat = await(checks().runVatCheck(supplier));
    ASSERT_TRUE(vat);
    EXPECT_EQ(vat->outcome, CheckOutcome::approved);
    EXPECT_EQ(vat->identifier, kVrn);
    const std::optional<DueDiligenceCheck> company = await(checks().runCompaniesHouseCheck(supplier));
    ASSERT_TRUE(company);
    EXPECT_EQ(company->outcome, CheckOutcome::approved);
    EXPECT_EQ(company->identifier, kCompany);
    EXPECT_EQ(company->statusText, u"active"_s);
    ASSERT_TRUE(processUntil([&] { return container->read(companyRecordsProvider).contains(u"s1"_s); }));
    EXPECT_EQ(container->read(companyRecordsProvider).value(u"s1"_s).profile.companyName, u"KESTREL SPIRITS LIMITED"_s);

    ASSERT_TRUE(processUntil([&] { return checks().state().size() == 3; }));
    EXPECT_EQ(checks().state().first().type, CheckType::companiesHouse);
    EXPECT_TRUE(processUntil([&] {
        return std::ranges::all_of(checks().state(), [](const DueDiligenceCheck& c) { return c.pdfStoragePath.has_value(); });
    }));
}

TEST_F(DueDiligenceChecksTest, FailedLookupsAreRecordedAsSuchAndUnavailableOnesNotAtAll)
{
    CompanyRecord kept;
    kept.supplierId = u"s1"_s;
    kept.companyNumber = kCompany;
    kept.fetchedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
    kept.profile.companyStatus = u"active"_s;
    await(repository()->upsertCompanyRecord(kept));

    const DueDiligenceCheck blanks = await(checks().runAwrsCheck(supplierWith(u"   "_s, {}, {})));
    EXPECT_EQ(blanks.outcome, CheckOutcome::invalidFormat);
    EXPECT_EQ(blanks.identifier, QString());
    // The register page says it holds no such entry: a finding against the supplier.
    EXPECT_EQ(await(checks().runAwrsCheck(supplierWith(u"XKAW00000999999"_s, {}, {}))).outcome, CheckOutcome::notApproved);
    EXPECT_FALSE(await(checks().runCompaniesHouseCheck(supplierWith({}, {}, u"  "_s))));
    EXPECT_TRUE(functions.bodiesOf(u"lookupCompany"_s).isEmpty());

    const struct {
        CompanyFault fault;
        CheckOutcome outcome;
    } faults[] = {{CompanyFault::badGateway, CheckOutcome::error}, {CompanyFault::arrayBody, CheckOutcome::error}};
    for (const auto& row : faults) {
        functions.setFault(kCompany, row.fault);
        const std::optional<DueDiligenceCheck> check = await(checks().runCompaniesHouseCheck(supplierWith({}, {}, kCompany)));
        ASSERT_TRUE(check);
        EXPECT_EQ(check->outcome, row.outcome);
        EXPECT_TRUE(check->errorMessage && !check->errorMessage->isEmpty());
    }
    functions.setFault(kCompany, CompanyFault::none);
    const std::optional<DueDiligenceCheck> unknown = await(checks().runCompaniesHouseCheck(supplierWith({}, {}, u"99999999"_s)));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->outcome, CheckOutcome::notFound);
    // No failure answer replaced the stored record.
    EXPECT_EQ(CompanyRecord::fromMap(await(store->get(path(u"supplier_company_records/s1"_s))).data), kept);

    functions.setHasCredentials(false);
    const qsizetype before = checks().state().size();
    EXPECT_FALSE(await(checks().runVatCheck(supplierWith({}, kVrn, {}))));
    EXPECT_EQ(checks().state().size(), before);
}

TEST_F(DueDiligenceChecksTest, AFailedWriteIsSaidAndAFailedCertificateLeavesTheCheckWithoutOne)
{
    storageAccepts = false;
    const DueDiligenceCheck check = await(checks().runAwrsCheck(supplierWith(kUrn, {}, {})));
    EXPECT_EQ(check.outcome, CheckOutcome::approved);
    EXPECT_FALSE(stored(check.id).contains(u"pdfStoragePath"_s));
    const std::optional<QString> failure = await(checks().attachCertificate(check, std::nullopt));
    EXPECT_TRUE(failure && !failure->isEmpty());
    storageAccepts = true;
    EXPECT_FALSE(await(checks().attachCertificate(check, std::nullopt)));
    EXPECT_TRUE(stored(check.id).contains(u"pdfStoragePath"_s));

    refusing->refuse(u"due_diligence_checks"_s);
    try {
        await(checks().runAwrsCheck(supplierWith(kUrn, {}, {})));
        ADD_FAILURE() << "the refused write was not reported";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), DueDiligenceNotifier::kRecordFailed + test::RefusingStore::kRefused);
    }
}

} // namespace
