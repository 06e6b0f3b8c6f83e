#include "platform/cloud/firestore_rest_store.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "repositories/suppliers/firestore_mapping_config_repository.h"
#include "state/provider_container.h"
#include "support/cloud/cloud_test_support.h"
#include "support/refusing_store.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

enum class MappingBackend { Local, Cloud };

const QString kStoreId = QStringLiteral("kestrel_myshopify_com");
// Supplier ids are UUIDs: a field path names them quoted.
const QString kS = QStringLiteral("0f6c2a1e-6f5b-4c1e-9a3d-2b7f1c9e8d01");
const QString kT = QStringLiteral("7a1d9c3b-2e4f-4a6b-8c0d-1e2f3a4b5c6d");

// The vocabulary on two devices of one shop, over one embedded store file or on the
// cloud store.
class MappingConfigDevices : public ::testing::TestWithParam<MappingBackend> {
protected:
    MappingConfigDevices()
    {
        platform::CrashLog::init();
        if (GetParam() == MappingBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
    }
    std::shared_ptr<platform::DocumentStore> newStore()
    {
        if (GetParam() == MappingBackend::Local)
            return std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
        return std::make_shared<platform::FirestoreRestStore>(
            test::fastOptions(cloud->baseUrl()), test::testNetwork(), test::signedOut());
    }
    // A device whose vocabulary has been read.
    std::unique_ptr<state::ProviderContainer> device(std::shared_ptr<platform::DocumentStore> store)
    {
        auto container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(documentStoreProvider, std::move(store)),
            state::overrideWithValue(storeIdProvider, kStoreId),
        });
        container->read(mappingConfigProvider);
        return container;
    }
    // Tries the change until the device has read the vocabulary.
    static void addWhenRead(state::ProviderContainer& device, const QString& supplier, const QString& from, const QString& to)
    {
        ASSERT_TRUE(processUntil([&] {
            try {
                await(device.notifier(mappingConfigProvider).addSupplierSubstitution(supplier, from, to));
                return true;
            } catch (const Error& e) {
                EXPECT_TRUE(e.message().contains("still loading")) << e.message().toStdString();
                return false;
            }
        }));
    }
    MappingConfig stored() { return await(FirestoreMappingConfigRepository(newStore(), kStoreId).get()); }

    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
};

TEST_P(MappingConfigDevices, TwoDevicesChangingTwoSuppliersKeepBoth)
{
    const auto a = device(newStore());
    const auto b = device(newStore());
    addWhenRead(*a, kS, "GG", "Glengassaugh");
    addWhenRead(*b, kT, "B.R.", "Bruichladdich");
    // Neither device had read the other's change when it saved its own.
    EXPECT_FALSE(a->read(mappingConfigProvider).supplierSubstitutions.contains(kT));
    EXPECT_EQ(stored().supplierSubstitutions,
        (QMap<QString, NameSubstitutions>{{kS, {{"GG", "Glengassaugh"}}}, {kT, {{"B.R.", "Bruichladdich"}}}}));

    // A's next change of S leaves T's entry alone; removing S's last one removes S.
    addWhenRead(*a, kS, "GG", "Glen Garioch");
    EXPECT_EQ(stored().substitutionsOf(kS), (NameSubstitutions{{"GG", "Glen Garioch"}}));
    await(a->notifier(mappingConfigProvider).removeSupplierSubstitution(kS, "GG"));
    EXPECT_FALSE(a->read(mappingConfigProvider).supplierSubstitutions.contains(kS));
    EXPECT_EQ(stored().supplierSubstitutions, (QMap<QString, NameSubstitutions>{{kT, {{"B.R.", "Bruichladdich"}}}}));

    // A device starting now reads both devices' entries.
    const auto c = device(newStore());
    EXPECT_TRUE(processUntil([&] { return c->read(mappingConfigProvider) == stored(); }));
}

INSTANTIATE_TEST_SUITE_P(Backends, MappingConfigDevices, ::testing::Values(MappingBackend::Local, MappingBackend::Cloud),
    [](const auto& info) { return info.param == MappingBackend::Local ? "local" : "cloud"; });

TEST(MappingConfigNotifier, AFailedSaveTakesItsChangeBackAndSaysSo)
{
    platform::CrashLog::init();
    QTemporaryDir dir;
    const auto local = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    const auto refusing = std::make_shared<test::RefusingStore>(local);
    await(FirestoreMappingConfigRepository(local, kStoreId).saveSupplierSubstitutions(kS, {{"GG", "Glengassaugh"}}));
    state::ProviderContainer container({
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, refusing),
        state::overrideWithValue(storeIdProvider, kStoreId),
    });
    MappingConfigNotifier& config = container.notifier(mappingConfigProvider);
    ASSERT_TRUE(processUntil([&] { return !config.state().supplierSubstitutions.isEmpty(); }));

    refusing->refuse("mapping_config");
    try {
        await(config.addSupplierSubstitution(kS, "B.R.", "Bruichladdich"));
        FAIL() << "no failure";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Could not save the substitution: " + test::RefusingStore::kRefused);
    }
    EXPECT_EQ(config.state().substitutionsOf(kS), (NameSubstitutions{{"GG", "Glengassaugh"}}));
    EXPECT_EQ(await(FirestoreMappingConfigRepository(local, kStoreId).get()).substitutionsOf(kS),
        (NameSubstitutions{{"GG", "Glengassaugh"}}));
}

} // namespace
