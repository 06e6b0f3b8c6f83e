#include "fakes/private_session_bus.h"
#include "platform/crash_log.h"
#include "platform/fallback_secure_store.h"
#include "platform/file_secure_store.h"
#include "platform/keychain_secure_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "support/wait.h"

#include <QDBusConnection>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <string_view>

#include <sys/stat.h>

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

// Each case below runs in a process of its own (ctest), so the session bus it names is
// the one the process connects to.
void useSessionBus(const QString& address) { qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8()); }

QString noBusAddress() { return QStringLiteral("unix:path=") + QDir::home().filePath(QStringLiteral("no-bus")); }

// Without a session bus no secret service can answer: the system store says so, and
// why, and keeps nothing anywhere itself.
TEST(KeychainSecureStore, WithoutASessionBusIsUnavailableAndSaysWhy)
{
    useSessionBus(noBusAddress());
    KeychainSecureStore store(std::chrono::seconds(10));
    const QString secret = QStringLiteral("shpat_never_in_the_clear");
    for (const char* call : {"read", "write", "remove"}) {
        SCOPED_TRACE(call);
        try {
            if (call == std::string_view("read"))
                await(store.read(QStringLiteral("shopify_access_token")));
            else if (call == std::string_view("write"))
                await(store.write(QStringLiteral("shopify_access_token"), secret));
            else
                await(store.remove(QStringLiteral("shopify_access_token")));
            FAIL() << "the call succeeded";
        } catch (const SecureStoreError& e) {
            EXPECT_EQ(e.kind(), SecureStoreError::Kind::Unavailable);
            EXPECT_TRUE(e.message().startsWith(
                QLatin1String("The secure credential store is not available: there is no D-Bus session bus (")))
                << e.what();
            EXPECT_FALSE(e.message().contains(QLatin1String("Unknown error"))) << e.what();
            EXPECT_FALSE(e.message().contains(secret));
        }
    }
    EXPECT_TRUE(filesHolding(QDir::homePath(), secret).isEmpty());
}

// A session bus with a service registered under the given name, or none.
struct PrivateBusWith {
    explicit PrivateBusWith(const QString& serviceName)
    {
        if (!bus.isRunning())
            return;
        useSessionBus(bus.address());
        if (serviceName.isEmpty())
            return;
        QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("stand-in"));
        registered = service.registerService(serviceName);
    }
    ~PrivateBusWith() { QDBusConnection::disconnectFromBus(QStringLiteral("stand-in")); }

    ravelin::test::PrivateSessionBus bus;
    bool registered = false;
};

TEST(KeychainSecureStore, ABusWithoutASecretServiceIsUnavailable)
{
    PrivateBusWith session{QString()};
    if (!session.bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not installed";
    KeychainSecureStore store(std::chrono::seconds(10));
    try {
        await(store.write(QStringLiteral("shopify_access_token"), QStringLiteral("shpat_x")));
        FAIL() << "the write was reported as saved";
    } catch (const SecureStoreError& e) {
        EXPECT_EQ(e.kind(), SecureStoreError::Kind::Unavailable);
        EXPECT_EQ(e.message(),
            QLatin1String("The secure credential store is not available: no secret service runs on the D-Bus session bus"));
    }
}

// A secret service that is there but fails is not bypassed: its error reaches the
// caller with a reason, and no file is written in its place.
TEST(FallbackSecureStore, ASecretServiceThatAnswersAndFailsIsNeverBypassed)
{
    PrivateBusWith session(QStringLiteral("org.freedesktop.secrets"));
    if (!session.bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(session.registered);
    QTemporaryDir dir;
    const auto file = std::make_shared<FileSecureStore>(dir.filePath(QStringLiteral("secrets.json")));
    FallbackSecureStore store(std::make_shared<KeychainSecureStore>(std::chrono::seconds(10)), file);
    try {
        await(store.write(QStringLiteral("shopify_access_token"), QStringLiteral("shpat_x")));
        FAIL() << "the write was reported as saved";
    } catch (const SecureStoreError& e) {
        EXPECT_EQ(e.kind(), SecureStoreError::Kind::Failed) << e.what();
        EXPECT_TRUE(e.message().startsWith(QLatin1String("The secure credential store failed, so the value was not saved (")))
            << e.what();
        EXPECT_FALSE(e.message().contains(QLatin1String("Unknown error"))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(file->filePath()));
}

QString mode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    return QString::number(info.st_mode & 0777, 8);
}

TEST(FileSecureStore, KeepsValuesOwnerOnlyAndRemembersRemovals)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("support/secrets.json"));
    FileSecureStore store(path);
    EXPECT_EQ(await(store.read(QStringLiteral("shopify_access_token"))), std::nullopt);
    EXPECT_FALSE(QFile::exists(path)) << "a read creates nothing";

    await(store.write(QStringLiteral("shopify_access_token"), QStringLiteral("shpat_first")));
    EXPECT_EQ(mode(path), QLatin1String("600"));
    await(store.write(QStringLiteral("shopify_access_token"), QStringLiteral("shpat_second")));
    await(store.write(QStringLiteral("prices_api_key"), QString()));
    await(store.remove(QStringLiteral("anthropic_api_key")));
    EXPECT_EQ(mode(path), QLatin1String("600"));

    FileSecureStore reopened(path);
    EXPECT_EQ(await(reopened.read(QStringLiteral("shopify_access_token"))), QStringLiteral("shpat_second"));
    EXPECT_EQ(await(reopened.read(QStringLiteral("prices_api_key"))), QString()) << "an empty value is a value";
    const FileSecureStore::Contents contents = await(reopened.contents());
    EXPECT_EQ(contents.removed, QStringList{QStringLiteral("anthropic_api_key")});
    EXPECT_EQ(contents.values.size(), 2);

    await(reopened.write(QStringLiteral("anthropic_api_key"), QStringLiteral("sk-ant-back")));
    EXPECT_TRUE(await(reopened.contents()).removed.isEmpty()) << "a value written again is no longer removed";
    EXPECT_EQ(filesHolding(dir.path(), QStringLiteral("shpat_second")), QStringList{path})
        << "no copy is left anywhere else, such as a temporary file";

    await(reopened.clear());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(FileSecureStore, AFileThatCannotBeParsedIsSetAsideAndTheStoreStartsEmpty)
{
    CrashLog::init();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secrets.json"));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"values\": {\"shopify_access_token\": \"shpat_cut");
    damaged.close();

    FileSecureStore store(path);
    EXPECT_EQ(await(store.read(QStringLiteral("shopify_access_token"))), std::nullopt);
    await(store.write(QStringLiteral("prices_api_key"), QStringLiteral("pk_new")));
    EXPECT_EQ(await(store.read(QStringLiteral("prices_api_key"))), QStringLiteral("pk_new"));
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("secrets.json.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(CrashLog::readOrNull().value_or(QString()).contains(QLatin1String("it was set aside as")));
}

// Stands in for the system's credential store: answers from memory, or fails as told.
class SystemStoreDouble : public MemorySecureStore {
public:
    std::optional<SecureStoreError::Kind> failing;
    int calls = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await answer();
        co_return co_await MemorySecureStore::read(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        co_await answer();
        co_await MemorySecureStore::write(key, value);
    }
    QCoro::Task<> remove(QString key) override
    {
        co_await answer();
        co_await MemorySecureStore::remove(key);
    }

private:
    // Answers from the event loop, as the real store does, so calls can overlap.
    QCoro::Task<> answer()
    {
        ++calls;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (failing)
            throw SecureStoreError(QStringLiteral("The secure credential store is not available: no secret service runs"), *failing);
    }
};

struct FallbackFixture : ::testing::Test {
    void SetUp() override
    {
        CrashLog::init();
        logBefore = CrashLog::readOrNull().value_or(QString()).size();
    }
    // What this test added to the crash log.
    QString log() const { return CrashLog::readOrNull().value_or(QString()).mid(logBefore); }

    QTemporaryDir dir;
    qsizetype logBefore = 0;
    QString path = dir.filePath(QStringLiteral("secrets.json"));
    std::shared_ptr<SystemStoreDouble> system = std::make_shared<SystemStoreDouble>();
    std::shared_ptr<FileSecureStore> file = std::make_shared<FileSecureStore>(path);
    FallbackSecureStore store{system, file};
};

TEST_F(FallbackFixture, WithoutASystemStoreTheFileHoldsTheSecretsAndTheyMoveWhenOneAnswers)
{
    await(system->write(QStringLiteral("anthropic_api_key"), QStringLiteral("sk-ant-old")));
    system->failing = SecureStoreError::Kind::Unavailable;
    await(store.write(QStringLiteral("shopify_access_token"), QStringLiteral("shpat_filed")));
    await(store.remove(QStringLiteral("anthropic_api_key")));
    EXPECT_EQ(await(store.read(QStringLiteral("shopify_access_token"))), QStringLiteral("shpat_filed"));
    EXPECT_EQ(mode(path), QLatin1String("600"));
    EXPECT_EQ(log().count(QLatin1String("Secrets are kept in the owner-only file")), 1) << log().toStdString();
    EXPECT_TRUE(log().contains(QLatin1String("no secret service runs")));

    // The system store answers again: what the file held moves into it, removals too.
    system->failing.reset();
    EXPECT_EQ(await(store.read(QStringLiteral("shopify_access_token"))), QStringLiteral("shpat_filed"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(await(system->read(QStringLiteral("shopify_access_token"))), QStringLiteral("shpat_filed"));
    EXPECT_EQ(await(system->read(QStringLiteral("anthropic_api_key"))), std::nullopt);
    EXPECT_TRUE(log().contains(QLatin1String("Secrets are kept in the system's secure credential store.")));
    EXPECT_TRUE(log().contains(QLatin1String("1 secret(s) moved from the file")));
    EXPECT_FALSE(log().contains(QLatin1String("shpat_filed")));
}

TEST_F(FallbackFixture, ASystemStoreThatRefusesOrFailsIsNeverBypassed)
{
    for (const auto kind : {SecureStoreError::Kind::Refused, SecureStoreError::Kind::Failed}) {
        system->failing = kind;
        EXPECT_THROW(await(store.write(QStringLiteral("shopify_access_token"), QStringLiteral("shpat_x"))), SecureStoreError);
        EXPECT_THROW(await(store.read(QStringLiteral("shopify_access_token"))), SecureStoreError);
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(log().contains(QLatin1String("Secrets are kept")));
}

TEST_F(FallbackFixture, CallsRunOneAtATimeInCallOrder)
{
    await(file->write(QStringLiteral("shopify_access_token"), QStringLiteral("shpat_filed")));
    // The first call moves the file's value; the writes after it must not be overtaken.
    auto first = store.read(QStringLiteral("shopify_access_token"));
    auto second = store.write(QStringLiteral("shopify_access_token"), QStringLiteral("shpat_2"));
    auto third = store.write(QStringLiteral("shopify_access_token"), QStringLiteral("shpat_3"));
    auto fourth = store.read(QStringLiteral("shopify_access_token"));
    EXPECT_EQ(await(std::move(first)), QStringLiteral("shpat_filed"));
    await(std::move(second));
    await(std::move(third));
    EXPECT_EQ(await(std::move(fourth)), QStringLiteral("shpat_3"));
    EXPECT_EQ(await(system->read(QStringLiteral("shopify_access_token"))), QStringLiteral("shpat_3"));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
