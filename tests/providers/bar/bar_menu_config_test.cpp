/*
 * Changes a shop's bar menus from one or more devices and compares the outcome with the document
 * on file. Each device has its own container and store instance over one SQLite file, while a
 * separate reader looks at the file without going through a device. A change is accepted once the
 * menus have loaded, is applied to what is stored at that moment and is then shown by the device.
 * Tests therefore create a device, wait in loaded() and only then change something, except where
 * the refusal itself is tested.
 */
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "platform/error.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/bar/bar_menu_config_provider.h"
#include "providers/config_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/firestore_repository.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// The shop's part of the path is its address with the dots turned into underscores, so it has to
// match the shopify_store_url given to the devices.
const QString kPath = QStringLiteral("stores/kestrel_myshopify_com/bar_menu_config/config");

// Devices of one shop, each with its own instance of the embedded store on one file.
struct BarMenus : ::testing::Test {
    // Members are destroyed in reverse order, so the container goes before the store and
    // preferences its providers use.
    struct Device {
        std::shared_ptr<platform::Preferences> prefs;
        std::shared_ptr<platform::LocalDocumentStore> documents;
        std::unique_ptr<state::ProviderContainer> container;

        BarMenuConfigNotifier& menus() { return container->notifier(barMenuConfigProvider); }
        BarMenuConfigState state() { return container->read(barMenuConfigProvider); }
    };

    // Declared first and so destroyed last: the directory is removed after the devices and the
    // reader have let go of the database file in it.
    QTemporaryDir dir;
    std::vector<std::unique_ptr<Device>> devices;
    std::shared_ptr<platform::LocalDocumentStore> reader;

    BarMenus()
    {
        platform::CrashLog::init();
        reader = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    }

    // Without configuration the device has neither a shop address nor a token, and so no shop to
    // store menus under.
    Device& device(bool configured = true)
    {
        auto d = std::make_unique<Device>();
        // Numbered by the devices made so far (prefs0.ini, prefs1.ini), so that devices share the
        // documents but not their preferences.
        d->prefs = std::make_shared<platform::Preferences>(dir.filePath(QString("prefs%1.ini").arg(devices.size())));
        auto secrets = std::make_shared<platform::MemorySecureStore>();
        if (configured) {
            d->prefs->setString("shopify_store_url", "kestrel.myshopify.com");
            await(secrets->write("shopify_access_token", "tok"));
        }
        d->documents = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
        d->container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(preferencesProvider, d->prefs),
            state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(secureStoreProvider, secrets),
            state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, d->documents),
        });
        // The reference is to the heap object and not to the vector's element, so it stays valid
        // when further devices are added.
        Device& made = *d;
        devices.push_back(std::move(d));
        // The configuration is read asynchronously, and the menus need it to find their shop.
        EXPECT_TRUE(processUntil([&] { return !made.container->read(configProvider).isLoading(); }));
        return made;
    }

    // Failed counts as finished too, so a test that cares which of the two it was checks the load
    // state afterwards.
    void loaded(Device& d)
    {
        ASSERT_TRUE(processUntil([&] { return d.state().load != BarMenuConfigState::Load::loading; }));
    }

    // Gives nothing when the document does not exist, which is how the tests tell unwritten menus
    // from stored defaults.
    std::optional<BarMenuConfig> stored()
    {
        const platform::DocumentSnapshot snapshot = await(reader->get(kPath));
        return snapshot.exists ? std::optional(BarMenuConfig::fromMap(snapshot.data)) : std::nullopt;
    }

    // An empty string means the task succeeded; otherwise it is the text of the error it threw.
    static QString failureOf(QCoro::Task<> task)
    {
        try {
            await(std::move(task));
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
        return {};
    }
};

TEST_F(BarMenus, TheDefaultsShowUntilTheStoreIsReadAndNothingIsWrittenBeforeAChange)
{
    Device& till = device();
    // No event has been processed since the menus were first read, so they must still be loading.
    EXPECT_EQ(till.state().load, BarMenuConfigState::Load::loading);
    EXPECT_EQ(failureOf(till.menus().assignType("Whisky - Islay", QString("Speyside"), QString("whisky"))),
        "The menu settings are still loading; try again in a moment.");
    loaded(till);
    EXPECT_EQ(till.state().config, BarMenuConfig::defaults());
    EXPECT_FALSE(stored());

    // A blank product type changes nothing, so it succeeds without creating the document.
    EXPECT_EQ(failureOf(till.menus().assignType("   ", QString("Islay"), QString("whisky"))), "");
    EXPECT_FALSE(stored()) << "a change that changes nothing writes nothing";
    EXPECT_EQ(failureOf(till.menus().assignType("Whisky - Islay", QString("Speyside"), QString("whisky"))), "");
    const BarMenuConfig expected =
        BarMenuConfig::defaults().withTypeAssignedTo("Whisky - Islay", QString("Speyside"), QString("whisky"));
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(till.state().config, expected);
}

TEST_F(BarMenus, TwoDevicesChangingTheMenusAtOnceKeepEachOthersChanges)
{
    Device& bar = device();
    Device& office = device();
    loaded(bar);
    loaded(office);
    // Both work from the menus they loaded, neither knowing the other's change.
    auto assigning = bar.menus().assignType("Whisky - Islay", QString("Speyside"), QString("whisky"));
    auto adding = office.menus().addSection("other", QString("Agave"), "Mezcal");
    await(std::move(assigning));
    await(std::move(adding));
    const BarMenuConfig both = BarMenuConfig::defaults()
                                   .withTypeAssignedTo("Whisky - Islay", QString("Speyside"), QString("whisky"))
                                   .withSectionAdded("other", {QString("Agave"), "Mezcal", {}});
    EXPECT_EQ(stored(), both);

    // A device loaded long before still adds to what is there now.
    await(bar.menus().assignType("Mezcal", QString("Mezcal"), QString("other")));
    EXPECT_EQ(stored(), both.withTypeAssignedTo("Mezcal", QString("Mezcal"), QString("other")));
    // The device that made the change shows the merged menus, including the section the other
    // device added.
    EXPECT_EQ(bar.state().config, *stored());
}

TEST_F(BarMenus, ANewCategoryWhoseHeadingTheMenuHasInAnotherCaseTakesTheTypeThere)
{
    Device& till = device();
    loaded(till);
    // The heading is matched after trimming and without regard to case, so " islay " finds Islay,
    // and a group of spaces counts as none.
    await(till.menus().addSectionAndAssign("whisky", QString("  "), " islay ", "Whisky - Peated"));
    const BarMenuConfig config = *stored();
    EXPECT_EQ(config.menus[0].sections.size(), 24) << "no second Islay";
    const auto islay = std::find_if(config.menus[0].sections.begin(), config.menus[0].sections.end(),
        [](const BarMenuSection& s) { return s.heading == "Islay"; });
    EXPECT_EQ(islay->productTypes, QStringList{"Whisky - Peated"});

    // No section there has this heading, so a new one is appended, with the group trimmed to
    // Agave.
    await(till.menus().addSectionAndAssign("other", QString(" Agave "), "Mezcal", "Mezcal - Joven"));
    EXPECT_EQ(stored()->menus[1].sections.last(), (BarMenuSection{QString("Agave"), "Mezcal", {"Mezcal - Joven"}}));
}

TEST_F(BarMenus, MenusThatCouldNotBeReadRefuseChangesUntilTheyAre)
{
    // A menu without an id cannot be read. It is written before the device exists, so the device's
    // first load meets it.
    await(reader->set(kPath, {{"menus", QVariantList{QVariantMap{{"title", "No id"}}}}}));
    Device& till = device();
    loaded(till);
    EXPECT_EQ(till.state().load, BarMenuConfigState::Load::failed);
    EXPECT_EQ(till.state().config, BarMenuConfig::defaults());
    // The document is repaired behind the device's back. The device still holds its failed load,
    // so the next change is refused all the same, but that refusal sets off a new read.
    await(reader->set(kPath, BarMenuConfig::defaults().toMap()));
    EXPECT_TRUE(failureOf(till.menus().addSection("whisky", std::nullopt, "Peated"))
                    .startsWith("The menu settings could not be read: "));
    loaded(till);
    EXPECT_EQ(till.state().load, BarMenuConfigState::Load::loaded) << "a refused change reads the menus again";
    EXPECT_EQ(failureOf(till.menus().addSection("whisky", std::nullopt, "Peated")), "");
    // The change refused before was not kept; it is there because it was made again after the
    // reload.
    EXPECT_EQ(stored()->menus[0].sections.last().heading, "Peated");
}

TEST_F(BarMenus, AFailedSaveSaysSoAndShowsTheMenusAsStored)
{
    Device& unconfigured = device(false);
    // Loading comes to an end even with no shop configured, so the failure shows up when saving.
    loaded(unconfigured);
    EXPECT_EQ(failureOf(unconfigured.menus().addSection("whisky", std::nullopt, "Peated")),
        "Could not save the menu settings: " + FirestoreRepository::kNoStoreError);
    // The section must not stay on show after the failed save, so the defaults are back.
    EXPECT_EQ(unconfigured.state().config, BarMenuConfig::defaults());
}

} // namespace
