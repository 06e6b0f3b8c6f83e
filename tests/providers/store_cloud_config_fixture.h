#pragma once

#include "fakes/fake_firestore.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/file_storage/local_file_storage.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/area_registry.h"
#include "providers/store_cloud_config_notifier.h"
#include "registry/application_areas.h"
#include "state/provider_container.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ravelin::test {

// One installation of the application: its own preferences, secure store, boxes and
// store instance (so its pending writes are its own), on the store file, sign-in
// accounts and file storage that every device of the shop shares.
struct MirrorDevice {
    // Without a document store of its own the device gets a store instance on the file;
    // without openTabPrefs its box "tab_prefs" stays closed, as after a failed open.
    MirrorDevice(const QString& folder, const QString& storeFile, const QString& filesFolder,
        std::shared_ptr<platform::DocumentStore> documents = nullptr, bool openTabPrefs = true,
        std::shared_ptr<const AreaRegistry> areas = applicationLogic());

    StoreCloudConfigNotifier& mirror() const;
    platform::Box tabs() { return boxes.box(QStringLiteral("tab_prefs")); }
    // The holder's state once its queued load has run.
    template <typename K>
    typename K::Value settled(const K& provider)
    {
        container->read(provider);
        settle();
        return container->read(provider);
    }
    void settle() const;

    std::shared_ptr<platform::Preferences> prefs;
    std::shared_ptr<platform::MemorySecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
    std::shared_ptr<platform::LocalDocumentStore> localDocuments;
    std::shared_ptr<platform::DocumentStore> documents;
    std::shared_ptr<platform::EmbeddedAuthService> auth;
    std::shared_ptr<platform::LocalFileStorage> files;
    platform::BoxStore boxes;
    // Last, so that it goes first.
    std::unique_ptr<state::ProviderContainer> container;
};

// Two devices of one shop signed in with the same account, which is linked to the
// store kStoreId. They share the embedded store's file, or with onCloud() each reaches
// a fake cloud database through a store of its own.
class TwoDevices : public ::testing::Test {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");
    static inline const QString kEmail = QStringLiteral("owner@kestrel.example");
    static inline const QString kPassword = QStringLiteral("correct horse battery");

    void SetUp() override;
    virtual bool onCloud() const { return false; }
    // The database every device's writes reach.
    platform::LocalDocumentStore& database();

    std::unique_ptr<MirrorDevice> makeDevice(
        const QString& name, std::shared_ptr<platform::DocumentStore> documents = nullptr, bool openTabPrefs = true);
    // Another device signed in with the shop's account.
    std::unique_ptr<MirrorDevice> signedInDevice(const QString& name, bool openTabPrefs = true);
    // Rewrites the account's document: linked to the store id, or to none.
    void linkAccount(const std::optional<QString>& storeId);
    // The path of a store's configuration document, and of its secrets.
    QString configPath(const QString& storeId = kStoreId) const;
    QString secretsPath() const;
    // The configuration document as every device now reads it.
    QVariantMap document() { return document(configPath()); }
    QVariantMap document(const QString& path);
    // Polls the document until the condition holds; true when it did.
    bool documentHolds(const std::function<bool(const QVariantMap&)>& condition)
    {
        return documentHolds(condition, configPath());
    }
    bool documentHolds(const std::function<bool(const QVariantMap&)>& condition, const QString& path);
    void writeDocument(const QVariantMap& data);

    // The areas of the devices made from now on: the application's.
    std::shared_ptr<const AreaRegistry> areas = applicationLogic();

    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    QString storeFile;
    QString filesFolder;
    QString uid;
    std::unique_ptr<MirrorDevice> a;
    std::unique_ptr<MirrorDevice> b;
};

class TwoDevicesOnTheCloud : public TwoDevices {
protected:
    bool onCloud() const override { return true; }
};

} // namespace ravelin::test
