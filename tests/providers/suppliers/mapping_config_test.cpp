/*
 * Edits the matching vocabulary through provider containers that each stand for a device, and
 * compares the notifier's state with the stored document. The parameterised suite runs the same
 * tests on a local store file and on a fake cloud store; the other suite uses the local store,
 * wrapped where a write has to fail. An edit is taken only once the first read has ended in
 * success, is applied to the document as stored, and is undone in memory if the save fails.
 */
#include "platform/cloud/firestore_rest_store.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "repositories/firestore_repository.h"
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
// Repeats the value of kStoreId, so the two must change together; otherwise the checks on this
// document would look in the wrong place.
const QString kDocument = QStringLiteral("stores/kestrel_myshopify_com/mapping_config/config");
// Supplier ids are UUIDs: a field path names them quoted.
const QString kS = QStringLiteral("0f6c2a1e-6f5b-4c1e-9a3d-2b7f1c9e8d01");
const QString kT = QStringLiteral("7a1d9c3b-2e4f-4a6b-8c0d-1e2f3a4b5c6d");

// Returns while the first read may still be going on. A test that needs the vocabulary calls
// readOn next; one that wants to act too early leaves it out.
std::unique_ptr<state::ProviderContainer> deviceOn(std::shared_ptr<platform::DocumentStore> store, const QString& storeId = kStoreId)
{
    auto container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        state::overrideWithValue(documentStoreProvider, std::move(store)),
        state::overrideWithValue(storeIdProvider, storeId),
    });
    // Reading the provider builds the notifier, which starts the load.
    container->read(mappingConfigProvider);
    return container;
}

// True means that the first read has ended, not that it succeeded: a document that can't be parsed
// also gets here.
bool readOn(state::ProviderContainer& device)
{
    return processUntil([&] { return device.notifier(mappingConfigProvider).isRead(); });
}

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
    // Each call makes a new store object, so two devices share just the file or the server, and no
    // state in memory.
    std::shared_ptr<platform::DocumentStore> newStore()
    {
        if (GetParam() == MappingBackend::Local)
            return std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
        return std::make_shared<platform::FirestoreRestStore>(
            test::fastOptions(cloud->baseUrl()), test::testNetwork(), test::signedOut());
    }
    // A device whose vocabulary has been read.
    std::unique_ptr<state::ProviderContainer> device()
    {
        auto container = deviceOn(newStore());
        EXPECT_TRUE(readOn(*container));
        return container;
    }
    // Goes through a store of its own, so it shows what was written out and not what a device
    // holds.
    MappingConfig stored() { return await(FirestoreMappingConfigRepository(newStore(), kStoreId).get()); }
    bool documentExists() { return await(newStore()->get(kDocument)).exists; }

    // Members are destroyed in reverse order, so the fake Firestore, which was given this path,
    // ends before the directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
};

TEST_P(MappingConfigDevices, EditsOfTwoDevicesThatHadNotSeenEachOtherAllStay)
{
    const auto a = device();
    const auto b = device();
    // Started together, so that one device's write can come between the other's read
    // and write; each is applied to the document as stored.
    bool aDone = false;
    bool bDone = false;
    // A coroutine lambda reaches its captures through the closure object. Both lambdas are named
    // locals for that reason: they must outlive their tasks, which a temporary would not.
    auto onA = [&]() -> QCoro::Task<> {
        co_await a->notifier(mappingConfigProvider).addKnownDistillery("Daftmill Farm");
        co_await a->notifier(mappingConfigProvider).removeIndependentBottler("Kingsbury");
        aDone = true;
    };
    auto onB = [&]() -> QCoro::Task<> {
        co_await b->notifier(mappingConfigProvider).addDistilleryAlias("Caol Ila", "Coal Ila");
        bDone = true;
    };
    // A QCoro task runs at once up to its first suspension, so both edits have begun before the
    // event loop turns.
    auto aTask = onA();
    auto bTask = onB();
    ASSERT_TRUE(processUntil([&] { return aDone && bDone; }));

    // The three edits on top of the built-in vocabulary. Had either device written its own copy
    // back whole, the other's edits would be missing here.
    const MappingConfig expected
        = MappingConfig().withKnownDistillery("Daftmill Farm").removeIndependentBottler("Kingsbury").withDistilleryAlias("Caol Ila", "Coal Ila");
    EXPECT_EQ(stored(), expected);
    // A substitution still goes alone and keeps the rest.
    await(b->notifier(mappingConfigProvider).addSupplierSubstitution(kS, "GG", "Glengassaugh"));
    // Another supplier than the one just written by the other device, so both entries must be in
    // the document afterwards.
    await(a->notifier(mappingConfigProvider).addSupplierSubstitution(kT, "B.R.", "Bruichladdich"));
    EXPECT_EQ(stored(),
        expected.withSupplierSubstitution(kS, "GG", "Glengassaugh").withSupplierSubstitution(kT, "B.R.", "Bruichladdich"));
    // A device's next whole edit shows what the other wrote.
    await(a->notifier(mappingConfigProvider).addIndependentBottler("Acme Casks"));
    EXPECT_EQ(a->read(mappingConfigProvider), stored());
    // This alias was added on the other device, and reached this one through its own edit.
    EXPECT_EQ(a->read(mappingConfigProvider).distilleryAliases.value("Caol Ila"), QStringList{"Coal Ila"});

    // A device starting now reads both devices' edits.
    const auto c = device();
    EXPECT_EQ(c->read(mappingConfigProvider), stored());
}

TEST_P(MappingConfigDevices, AnEditBeforeTheFirstReadIsRefusedAndWritesNothing)
{
    // Uses deviceOn and not device(), which would wait for the read.
    const auto early = deviceOn(newStore());
    try {
        await(early->notifier(mappingConfigProvider).addKnownDistillery("Daftmill Farm"));
        FAIL() << "the edit was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(),
            "Could not save the matching vocabulary: the matching vocabulary is still loading; try again in a moment.");
    }
    EXPECT_FALSE(early->read(mappingConfigProvider).knownDistilleries.contains("Daftmill Farm"));
    // The load is allowed to end before the document is looked for, so an edit that was merely put
    // off until then would be found out.
    ASSERT_TRUE(readOn(*early));
    // Reading alone creates no document.
    EXPECT_FALSE(documentExists());

    // The first edit once read writes the built-in vocabulary with it.
    await(early->notifier(mappingConfigProvider).addKnownDistillery("Daftmill Farm"));
    const QVariantMap written = await(newStore()->get(kDocument)).data;
    EXPECT_EQ(written, MappingConfig().withKnownDistillery("Daftmill Farm").toMap());
    // The built-in distilleries plus the added one, so this number must change whenever the
    // built-in list does.
    EXPECT_EQ(written.value("knownDistilleries").toList().size(), 179);
    // With no substitutions the key is left out, not written as an empty map.
    EXPECT_FALSE(written.contains("supplierSubstitutions"));
}

// The suffix names the backend in a failing test's name, in place of an index.
INSTANTIATE_TEST_SUITE_P(Backends, MappingConfigDevices, ::testing::Values(MappingBackend::Local, MappingBackend::Cloud),
    [](const auto& info) { return info.param == MappingBackend::Local ? "local" : "cloud"; });

class MappingConfigNotifierTest : public ::testing::Test {
protected:
    MappingConfigNotifierTest() { platform::CrashLog::init(); }

    // Must stay above the store, whose initialiser takes its file path from here.
    QTemporaryDir dir;
    std::shared_ptr<platform::DocumentStore> local
        = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
};

TEST_F(MappingConfigNotifierTest, AFailedSaveTakesItsEditBackAndSaysSo)
{
    // Wraps the same local store. Seeding and checking go through the local one directly, and so
    // aren't refused.
    const auto refusing = std::make_shared<test::RefusingStore>(local);
    await(FirestoreMappingConfigRepository(local, kStoreId).saveSupplierSubstitutions(kS, {{"GG", "Glengassaugh"}}));
    const auto device = deviceOn(refusing);
    MappingConfigNotifier& config = device->notifier(mappingConfigProvider);
    ASSERT_TRUE(readOn(*device));
    // A copy, taken with one substitution in place, so that undoing an edit must bring back
    // existing content and not just the defaults.
    const MappingConfig before = config.state();
    ASSERT_EQ(before.substitutionsOf(kS), (NameSubstitutions{{"GG", "Glengassaugh"}}));

    struct Case {
        const char* what;
        // Held as a function so that the edit starts inside the loop, after the refusal is set,
        // and not while the table is built.
        std::function<QCoro::Task<>()> edit;
        QString message;
    };
    const Case cases[] = {
        {"a substitution", [&] { return config.addSupplierSubstitution(kS, "B.R.", "Bruichladdich"); },
            "Could not save the substitution: " + test::RefusingStore::kRefused},
        {"a whole edit", [&] { return config.addDistilleryAlias("Caol Ila", "Coal Ila"); },
            "Could not save the matching vocabulary: " + test::RefusingStore::kRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        refusing->refuse("mapping_config");
        try {
            await(c.edit());
            // Unlike FAIL, this doesn't leave the test, so the remaining row still runs.
            ADD_FAILURE() << "no failure";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(config.state(), before);
        // The store is compared as well as the state: neither may keep any part of the edit.
        EXPECT_EQ(await(FirestoreMappingConfigRepository(local, kStoreId).get()), before);
    }
}

TEST_F(MappingConfigNotifierTest, AVocabularyThatCannotBeReadRefusesEditsAndKeepsTheDocument)
{
    // A number among the names makes the whole vocabulary unreadable, not just that entry.
    await(local->set(kDocument, {{"knownDistilleries", QVariantList{"Ardbeg", 7}}}));
    const auto device = deviceOn(local);
    ASSERT_TRUE(readOn(*device));
    // The built-in vocabulary stands in, so matching has something to work with.
    EXPECT_EQ(device->read(mappingConfigProvider), MappingConfig());
    try {
        // If this edit were taken, it would start from the built-in vocabulary and could replace
        // the shop's own list.
        await(device->notifier(mappingConfigProvider).removeCanonical("Caol Ila"));
        FAIL() << "the edit was taken";
    } catch (const Error& e) {
        // Only the start is compared, since the reason for the parse failure follows it.
        EXPECT_TRUE(e.message().startsWith(
            "Could not save the matching vocabulary: the matching vocabulary could not be read: "))
            << e.message().toStdString();
    }
    EXPECT_EQ(await(local->get(kDocument)).data.value("knownDistilleries"), (QVariantList{"Ardbeg", 7}));
}

TEST_F(MappingConfigNotifierTest, WithoutAStoreIdNothingIsReadOrWritten)
{
    const auto device = deviceOn(local, QString());
    // With no store id there is nothing to wait for, so the read counts as ended at once, without
    // the event loop turning.
    EXPECT_TRUE(device->notifier(mappingConfigProvider).isRead());
    EXPECT_TRUE(device->read(mappingConfigReadProvider));
    EXPECT_EQ(device->read(mappingConfigProvider), MappingConfig());
    try {
        await(device->notifier(mappingConfigProvider).addKnownDistillery("Daftmill Farm"));
        FAIL() << "the edit was taken";
    } catch (const Error& e) {
        // The failure names the missing store, not a vocabulary that is still loading.
        EXPECT_EQ(e.message(), "Could not save the matching vocabulary: " + FirestoreRepository::kNoStoreError);
    }
    EXPECT_EQ(device->read(mappingConfigProvider), MappingConfig());
}

} // namespace
