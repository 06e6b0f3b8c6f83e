#pragma once

#include "platform/auth/embedded_auth_service.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "state/provider_container.h"
#include "support/desktop_stand_ins.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace ravelin::test {

// One device on the embedded store, with a clock the test moves. signIn() links a new
// account to the store kStoreId and configures the device for it, so that the live
// lists of that store are watched.
class SignedInStore : public ::testing::Test {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    void SetUp() override;
    void TearDown() override;

    // Builds the container; the extra overrides win over these defaults.
    void start(std::vector<state::ProviderOverride> extra = {});
    void signIn();
    QString collection(const QString& name) const { return "stores/" + kStoreId + "/" + name; }

    QTemporaryDir dir;
    QDateTime now = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
    std::shared_ptr<platform::LocalDocumentStore> store;
    std::shared_ptr<platform::Preferences> prefs;
    std::shared_ptr<platform::MemorySecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
    std::shared_ptr<platform::EmbeddedAuthService> auth;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    platform::BoxStore boxes;
    std::unique_ptr<state::ProviderContainer> container;
    QString uid;
};

} // namespace ravelin::test
