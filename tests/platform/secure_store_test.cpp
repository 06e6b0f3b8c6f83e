#include "platform/crash_log.h"
#include "platform/keychain_secure_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "support/wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace ravelin::platform;
using ravelin::test::await;

namespace {

// The files under the folder whose bytes contain the text.
QStringList filesHolding(const QString& folder, const QString& text)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            found.append(file.fileName());
    }
    return found;
}

TEST(MemorySecureStore, WritesReadsAndRemoves)
{
    MemorySecureStore store;
    const QString key = QStringLiteral("shopify_access_token");
    EXPECT_EQ(await(store.read(key)), std::nullopt);

    await(store.write(key, QStringLiteral("shpat_first")));
    await(store.write(key, QStringLiteral("shpat_second")));
    await(store.write(QStringLiteral("prices_api_key"), QString()));
    EXPECT_EQ(await(store.read(key)), QStringLiteral("shpat_second"));
    EXPECT_EQ(await(store.read(QStringLiteral("prices_api_key"))), QString()) << "an empty value is a value";

    await(store.remove(key));
    await(store.remove(QStringLiteral("never_written")));
    EXPECT_EQ(await(store.read(key)), std::nullopt);
}

TEST(MemorySecureStore, SecretsNeverReachThePreferences)
{
    Preferences prefs;
    MemorySecureStore store;
    const QString secret = QStringLiteral("sk-ant-secret-4f1c");
    prefs.setString(QStringLiteral("shopify_store_url"), QStringLiteral("shop.myshopify.com"));
    await(store.write(QStringLiteral("anthropic_api_key"), secret));
    prefs.setBool(QStringLiteral("stripe_test_mode"), true);

    EXPECT_TRUE(QFile::exists(prefs.filePath()));
    EXPECT_TRUE(filesHolding(QDir::homePath(), secret).isEmpty());
}

TEST(MemorySecureStore, SecretsWrittenAreMaskedInTheCrashLog)
{
    CrashLog::init();
    MemorySecureStore store;
    const QString secret = QStringLiteral("shpat_0f9e8d7c6b5a");
    await(store.write(QStringLiteral("shopify_access_token"), secret));
    CrashLog::record(QStringLiteral("Sync failed with token ") + secret, QString(), QStringLiteral("test"));

    const auto log = CrashLog::readOrNull();
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->contains(QLatin1String("Sync failed with token"))) << log->toStdString();
    EXPECT_FALSE(log->contains(secret)) << log->toStdString();
}

// This machine runs no secret service: the system store must refuse, and nothing may
// be kept in the clear instead.
TEST(KeychainSecureStore, WithoutASecretServiceFailsClearlyAndStoresNothing)
{
    KeychainSecureStore store(std::chrono::seconds(10));
    try {
        await(store.read(QStringLiteral("ravelin_test_probe")));
        GTEST_SKIP() << "a secret service answers on this machine";
    } catch (const SecureStoreError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("The secure credential store is not available"))) << e.what();
    }

    Preferences prefs;
    prefs.setString(QStringLiteral("shopify_store_url"), QStringLiteral("shop.myshopify.com"));
    const QString secret = QStringLiteral("shpat_never_in_the_clear");
    try {
        await(store.write(QStringLiteral("shopify_access_token"), secret));
        FAIL() << "the write was reported as saved";
    } catch (const SecureStoreError& e) {
        EXPECT_TRUE(e.message().startsWith(
            QLatin1String("The secure credential store is not available, so the value was not saved")))
            << e.what();
        EXPECT_FALSE(e.message().contains(secret));
    }
    EXPECT_TRUE(filesHolding(QDir::homePath(), secret).isEmpty());
    EXPECT_THROW(await(store.remove(QStringLiteral("shopify_access_token"))), SecureStoreError);
}

} // namespace
