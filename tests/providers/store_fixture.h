#pragma once

#include "platform/auth/embedded_auth_service.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/area_registry.h"
#include "providers/auth_provider.h"
#include "providers/config_provider.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/firestore_membership_repository.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ravelin::test {

// A container on the embedded store and the embedded sign-in, both on one temporary
// file, with the connection settings of the store "kestrel.myshopify.com".
struct StoreFixture : ::testing::Test {
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    QTemporaryDir dir;
    std::shared_ptr<platform::Preferences> prefs = std::make_shared<platform::Preferences>(dir.filePath("prefs.ini"));
    std::shared_ptr<platform::MemorySecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
    std::shared_ptr<platform::DocumentStore> store =
        std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    std::shared_ptr<platform::EmbeddedAuthService> auth =
        std::make_shared<platform::EmbeddedAuthService>(dir.filePath("store.sqlite"), "device-1");
    // The areas the container is given; none unless a test supplies them.
    std::shared_ptr<const AreaRegistry> areas = std::make_shared<const AreaRegistry>();
    // No box is open: lists that keep a device cache go without one.
    platform::BoxStore boxes;
    std::unique_ptr<state::ProviderContainer> container;

    void configure()
    {
        prefs->setString("shopify_store_url", "kestrel.myshopify.com");
        await(secrets->write("shopify_access_token", "tok"));
    }

    // The id the box "device_info" would keep, which no box here holds: it names the
    // device on the claims of its work.
    static state::ProviderOverride deviceId() { return state::overrideWithValue(deviceIdProvider, QStringLiteral("device-1")); }

    // Starts the container and waits for the connection settings.
    void start()
    {
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(preferencesProvider, prefs),
            state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(secureStoreProvider, secrets),
            state::overrideWithValue(documentStoreProvider, store),
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, auth),
            state::overrideWithValue(areaRegistryProvider, areas),
            state::overrideWithValue(boxStoreProvider, &boxes),
            deviceId(),
        });
        ASSERT_TRUE(processUntil([&] { return !container->read(configProvider).isLoading(); }));
    }

    // Registers an account that belongs to the store and waits until it is signed in.
    void signIn()
    {
        const auto user = await(auth->registerAccount("ann@example.com", "secret-password"));
        const StoreMembership membership{kStoreId, StoreMembership::kAdmin, "ann@example.com"};
        await(FirestoreMembershipRepository(store).save(user.uid, membership));
        container->notifier(authNotifierProvider).refresh();
        ASSERT_TRUE(processUntil([&] { return container->read(listenerStoreIdProvider) == kStoreId; }));
    }

    void signOut()
    {
        await(container->notifier(authNotifierProvider).signOut());
        ASSERT_TRUE(processUntil([&] { return container->read(authNotifierProvider) == AuthStatus::loggedOut; }));
    }

    // The path of a collection or document of the configured store.
    static QString path(const QString& relative) { return "stores/" + kStoreId + "/" + relative; }
};

} // namespace ravelin::test
