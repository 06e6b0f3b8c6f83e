#pragma once

#include "fakes/fake_awrs_register.h"
#include "fakes/fake_check_functions.h"
#include "fakes/fake_sign_in.h"
#include "fakes/fake_storage.h"
#include "platform/cloud/cloud_auth_service.h"
#include "platform/cloud/cloud_file_storage.h"
#include "platform/cloud/https_cloud_functions.h"
#include "platform/cloud_functions/embedded_cloud_functions.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "providers/store_fixture.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "providers/suppliers/due_diligence_service_providers.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "registry/application_areas.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/desktop_stand_ins.h"
#include "support/refusing_store.h"
#include "support/test_pki.h"

#include <QJsonDocument>

namespace ravelin::test {

using namespace Qt::StringLiterals;

inline const QString kUrn = u"XKAW00000123456"_s;
inline const QString kVrn = u"GB220430231"_s;
inline const QString kCompany = u"01234567"_s;

inline fakes::FakeCheckFunctions::Company activeCompany()
{
    fakes::FakeCheckFunctions::Company company;
    company.profile = QJsonDocument::fromJson(R"({"company_name": "KESTREL SPIRITS LIMITED", "company_number": "01234567",
        "company_status": "active", "registered_office_address": {"address_line_1": "1 High Street", "locality": "Leeds"}})")
                          .object();
    company.accounts = QJsonDocument::fromJson(R"({"available": false, "periods": []})").object();
    return company;
}

// A signed-in device of the embedded store, asking the
// loopback register, check functions and file storage.
struct DueDiligenceDevice : StoreFixture {
    std::shared_ptr<RefusingStore> refusing = std::make_shared<RefusingStore>(store);
    TestPki* pki = nullptr;
    std::unique_ptr<fakes::FakeAwrsRegister> registry;
    fakes::FakeSignIn cloudSignIn;
    fakes::FakeCheckFunctions functions{cloudSignIn};
    std::unique_ptr<platform::CloudAuthService> cloudAuth;
    fakes::FakeStorage bucket{u"demo-ravelin.appspot.com"_s};
    bool storageAccepts = true;
    // An installation without the shop's cloud functions: the check functions are the
    // embedded stand-in, which answers every call with its own failure.
    bool withoutFunctions = false;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();

    void SetUp() override
    {
        pki = TestPki::shared();
        if (!pki)
            GTEST_SKIP() << TestPki::skipReason().toStdString();
        platform::CrashLog::init();
        store = refusing;
        registry = std::make_unique<fakes::FakeAwrsRegister>(pki->serverConfiguration());
        // The register's one-a-second rule is the service's own test; here every request
        // arrives as if well spaced.
        registry->setClock([at = QDateTime::currentDateTimeUtc()]() mutable { return at = at.addSecs(2); });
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
            authOptions, testNetwork(), std::make_shared<platform::MemorySecureStore>());
        ASSERT_TRUE(processUntil([&] { return cloudAuth->hasInitialState(); }));
        await(cloudAuth->signIn(u"manager@kestrel.example"_s, u"secret-1"_s));
        bucket.setTokenCheck([this](const QString& token) { return storageAccepts && token == u"id-token-1"_s; });

        areas = applicationLogic();
        configure();
        AwrsServiceOptions awrs;
        awrs.registerHost = registry->baseUrl();
        awrs.network = &testNetwork();
        awrs.tls = pki->clientConfiguration();
        platform::CloudAuthService* tokens = cloudAuth.get();
        const auto hmrc = withoutFunctions
            ? std::make_shared<HmrcCheckService>(std::make_shared<platform::EmbeddedCloudFunctions>())
            : std::make_shared<HmrcCheckService>(std::make_shared<platform::HttpsCloudFunctions>(
                  functions.baseUrl().toString(), testNetwork(), [tokens](bool refresh) { return tokens->idToken(refresh); }));
        const auto files = std::make_shared<platform::CloudFileStorage>(
            platform::CloudFileStorageOptions{bucket.bucket(), bucket.baseUrl(), 3000}, testNetwork(),
            [](bool) -> QCoro::Task<QString> { co_return u"id-token-1"_s; });
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(preferencesProvider, prefs),
            state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(secureStoreProvider, secrets),
            state::overrideWithValue(documentStoreProvider, store),
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, auth),
            state::overrideWithValue(areaRegistryProvider, areas),
            state::overrideWithValue(boxStoreProvider, &boxes),
            deviceId(),
            state::overrideWithValue(awrsServiceProvider, std::make_shared<AwrsService>(awrs)),
            state::overrideWithValue(hmrcCheckServiceProvider, hmrc),
            state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(fileStorageProvider, files),
            state::overrideWithValue<std::shared_ptr<platform::DesktopLauncher>>(desktopLauncherProvider, launcher),
        });
        ASSERT_TRUE(processUntil([&] { return !container->read(configProvider).isLoading(); }));
        signIn();
        container->read(dueDiligenceProvider);
    }

    // Another device of the shop on a second connection to the store's file, its
    // suppliers listed; with `sameServices` it asks this device's registers, check
    // functions and storage.
    state::ProviderContainer& startOtherDevice(const QString& deviceId, bool sameServices = false)
    {
        platform::LocalDocumentStoreOptions options;
        options.pollInterval = std::chrono::milliseconds(150);
        std::vector<state::ProviderOverride> extra{state::overrideWithValue(listenerStoreIdProvider, kStoreId),
            state::overrideWithValue(areaRegistryProvider, applicationLogic()),
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                std::make_shared<platform::EmbeddedAuthService>(dir.filePath(QStringLiteral("auth.sqlite")), deviceId))};
        if (sameServices) {
            extra.push_back(state::overrideWithValue(awrsServiceProvider, container->read(awrsServiceProvider)));
            extra.push_back(state::overrideWithValue(hmrcCheckServiceProvider, container->read(hmrcCheckServiceProvider)));
            extra.push_back(state::overrideWithValue(fileStorageProvider, container->read(fileStorageProvider)));
        }
        state::ProviderContainer& device
            = other.start({std::make_shared<platform::LocalDocumentStore>(dir.filePath(QStringLiteral("store.sqlite")), options),
                kStoreId, [] { return QDateTime::currentDateTime(); }, nullptr, {}, std::move(extra)});
        await(device.notifier(suppliersProvider).listed());
        return device;
    }
    SecondDevice other;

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

} // namespace ravelin::test
