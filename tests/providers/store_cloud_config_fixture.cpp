/*
 * Builds the devices that the tests of the shared settings run on, and the storage those devices
 * have in common. Each device has its own folder with preferences and boxes and its own container,
 * while accounts and files, and documents unless a shared or cloud store is used, come from the
 * same database file and folder. On the cloud the documents go through a fake Firestore server
 * instead. Setting up has a fixed order: device A registers the account, the account is linked to
 * the store, and only then does device B sign in.
 */
#include "store_cloud_config_fixture.h"

#include "platform/cloud/firestore_rest_store.h"
#include "providers/platform_providers.h"
#include "repositories/firestore_membership_repository.h"
#include "repositories/firestore_store_config_repository.h"
#include "support/cloud/cloud_test_support.h"
#include "support/wait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace ravelin::test {

// A store passed in takes precedence over the device's local one, which is created in either case.
// The last part of the folder's path, such as till-a, is handed to the sign-in service.
MirrorDevice::MirrorDevice(const QString& folder, const QString& storeFile, const QString& filesFolder,
    std::shared_ptr<platform::DocumentStore> sharedDocuments, bool openTabPrefs,
    std::shared_ptr<const AreaRegistry> areas)
    : prefs(std::make_shared<platform::Preferences>(folder + QStringLiteral("/prefs.ini")))
    , localDocuments(std::make_shared<platform::LocalDocumentStore>(
          storeFile, platform::LocalDocumentStoreOptions{std::chrono::milliseconds(40)}))
    , documents(sharedDocuments ? sharedDocuments : localDocuments)
    , auth(std::make_shared<platform::EmbeddedAuthService>(storeFile, QDir(folder).dirName()))
    , files(std::make_shared<platform::LocalFileStorage>(filesFolder))
{
    boxes.init(folder);
    // Left closed on request, which gives a test a device whose tab box is not available.
    if (openTabPrefs)
        await(boxes.open(QStringLiteral("tab_prefs")));
    // The container gets a bare pointer to the boxes, so they have to outlive it. Where the type
    // is spelled out, the provider holds the interface while the member points to a concrete
    // class.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        state::overrideWithValue(preferencesProvider, prefs),
        state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(secureStoreProvider, secrets),
        state::overrideWithValue(documentStoreProvider, documents),
        state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, auth),
        state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(fileStorageProvider, files),
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue(areaRegistryProvider, std::move(areas)),
    });
    // Runs the event loop until the sign-in service knows its first state, so no test acts on a
    // device before that.
    EXPECT_TRUE(processUntil([&] { return auth->hasInitialState(); }));
}

StoreCloudConfigNotifier& MirrorDevice::mirror() const { return *container->read(storeCloudConfigNotifierProvider); }

void MirrorDevice::settle() const { processFor(30); }

void TwoDevices::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    storeFile = dir.filePath(QStringLiteral("document_store.sqlite"));
    filesFolder = dir.filePath(QStringLiteral("files"));
    // Must come before the first device, since makeDevice picks the store by whether the fake
    // server exists.
    if (onCloud())
        cloud = makeFakeFirestore(dir.path());
    // This path is the same for all tests, and a file left by an earlier one would pass for a
    // fetched logo.
    QFile::remove(StoreCloudConfigNotifier::localLogoPath());
    a = makeDevice(QStringLiteral("till-a"));
    uid = await(a->auth->registerAccount(kEmail, kPassword)).uid;
    linkAccount(kStoreId);
    b = signedInDevice(QStringLiteral("till-b"));
}

std::unique_ptr<MirrorDevice> TwoDevices::makeDevice(
    const QString& name, std::shared_ptr<platform::DocumentStore> documents, bool openTabPrefs)
{
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder);
    // Without the fake server the pointer stays null, and the device falls back on its local
    // store.
    if (cloud && !documents) {
        platform::FirestoreRestOptions options = fastOptions(cloud->baseUrl());
        options.deviceId = name;
        documents = std::make_shared<platform::FirestoreRestStore>(options, testNetwork(), signedOut());
    }
    return std::make_unique<MirrorDevice>(folder, storeFile, filesFolder, std::move(documents), openTabPrefs, areas);
}

std::unique_ptr<MirrorDevice> TwoDevices::signedInDevice(const QString& name, bool openTabPrefs)
{
    auto device = makeDevice(name, nullptr, openTabPrefs);
    await(device->auth->signIn(kEmail, kPassword));
    return device;
}

// Written straight into the database, not through a device. Without a store id the account has a
// membership that names no store.
void TwoDevices::linkAccount(const std::optional<QString>& storeId)
{
    await(database().set(FirestoreMembershipRepository::path(uid),
        StoreMembership{storeId, StoreMembership::kAdmin, kEmail}.toMap()));
}

// On the embedded store this goes through device A, which therefore has to exist first.
platform::LocalDocumentStore& TwoDevices::database() { return cloud ? cloud->data() : *a->localDocuments; }

QString TwoDevices::secretsPath() const
{
    // Only the path is asked for, so no store is needed behind the repository.
    return FirestoreStoreConfigRepository(
        nullptr, kStoreId, FirestoreStoreConfigRepository::Document::Secrets)
        .path();
}

QString TwoDevices::configPath(const QString& storeId) const
{
    return FirestoreStoreConfigRepository(a->localDocuments, storeId).path();
}

QVariantMap TwoDevices::document(const QString& path) { return await(database().get(path)).data; }

bool TwoDevices::documentHolds(const std::function<bool(const QVariantMap&)>& condition, const QString& path)
{
    // The condition is tried before the deadline, so a document that already fits returns at once;
    // otherwise it is read again about every 20 ms for up to 5 seconds.
    QDeadlineTimer deadline(5000);
    while (!condition(document(path))) {
        if (deadline.hasExpired())
            return false;
        processFor(20);
    }
    return true;
}

void TwoDevices::writeDocument(const QVariantMap& data) { await(database().set(configPath(), data)); }

} // namespace ravelin::test
