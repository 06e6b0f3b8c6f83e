#include "app/main_window.h"
#include "app/first_start_options.h"
#include "app/ravelin_app.h"
#include "app/startup.h"
#include "platform/crash_log.h"
#include "platform/file_secure_store.h"
#include "providers/accounts/staff_providers.h"
#include "screens/auth/pin_dialog.h"
#include "screens/auth/user_management_screen.h"
#include "screens/auth/user_tile.h"
#include "screens/auth/walk_steps.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

const QString kNewShopPassword = QStringLiteral("walk-owner-password-5521");
const QString kAccessToken = QStringLiteral("shpat_walk_token_0c4e");
const QString kAiKey = QStringLiteral("sk-ant-walk-key-77d1");
// Six digits: the boxes hold ids and times whose digits a four-digit PIN can match.
const QString kNewShopPin = QStringLiteral("482619");

// The first file under path (or path itself) that holds the text, or an empty text.
QString fileHolding(const QString& path, const QString& text)
{
    QDirIterator files(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList candidates = QFileInfo(path).isFile() ? QStringList{path} : QStringList{};
    while (files.hasNext())
        candidates.append(files.next());
    for (const QString& candidate : candidates) {
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            return candidate;
    }
    return {};
}

// A new shop on a machine where no secret service can answer (the session bus named
// does not exist), through the whole of start-up: registration, the organisation, the
// first staff user and their PIN, into the shell.
TEST(NewShopWithoutASecretService, ReachesTheShellAndKeepsItsSecretsInTheOwnerOnlyFile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(home.filePath("no-bus")));
    const app::StartupOptions options = test::firstStartOptions(home, QStringLiteral("http://127.0.0.1:1"));
    app::Startup startup(options);
    await(startup.run());
    app::RavelinApp& root = *startup.root();
    const auto reaches = [&](const QString& location) { return test::reaches(root, location); };

    ASSERT_NO_FATAL_FAILURE(test::registerThroughScreens(root, "owner@kestrel.example", kNewShopPassword));
    QWidget* setup = root.currentPage();
    test::type(test::field(setup, "Business name"), "Kestrel Spirits");
    test::type(test::field(setup, "Shopify store URL"), "kestrel-test.myshopify.com");
    test::type(test::field(setup, "Shopify Admin API access token"), kAccessToken);
    test::type(test::field(setup, "Anthropic API key (optional)"), kAiKey);
    ASSERT_NO_FATAL_FAILURE(test::createOrganisationOffline(root));
    QPointer<QLabel> setupError = setup->findChild<QLabel*>("setupError");
    ASSERT_TRUE(reaches("/")) << (setupError ? setupError->text().toStdString() : std::string());

    root.router().go("/admin/users");
    ASSERT_TRUE(processUntil([&] { return root.currentPage()->findChild<auth::UserManagementScreen*>() != nullptr; }));
    ASSERT_TRUE(processUntil([&] { return startup.container()->read(appRolesProvider).valueOr({}).size() == 6; }));
    root.currentPage()->findChild<auth::UserManagementScreen*>()->findChild<QAbstractButton*>("addUserButton")->click();
    ASSERT_NO_FATAL_FAILURE(test::addUserOnSheet("Ann Lee", "Admin", kNewShopPin));

    ASSERT_TRUE(reaches("/user-select"));
    const auto tiles = root.currentPage()->findChildren<auth::UserTile*>();
    ASSERT_EQ(tiles.size(), 1);
    tiles.first()->click();
    auto* pin = test::openDialog<auth::PinDialog>();
    ASSERT_NE(pin, nullptr);
    test::type(pin->pinField(), kNewShopPin);
    ASSERT_TRUE(test::reaches(root, "/admin/users", test::kPinCheckMs));
    EXPECT_EQ(root.currentPage()->objectName(), "shellScreen");

    // The secrets are in the owner-only file, and nowhere a reader of the log, the
    // preferences or the boxes would find them.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(options.secretsFile).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    platform::FileSecureStore file(options.secretsFile);
    EXPECT_EQ(await(file.read("shopify_access_token")), kAccessToken);
    EXPECT_EQ(await(file.read("anthropic_api_key")), kAiKey);

    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_EQ(log.count("Secrets are kept in the owner-only file"), 1) << log.toStdString();
    const QString logFile = platform::CrashLog::logPath().value_or(QString());
    ASSERT_FALSE(logFile.isEmpty());
    for (const QString& secret : {kNewShopPassword, kAccessToken, kAiKey, kNewShopPin}) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_EQ(fileHolding(logFile, secret), QString());
        EXPECT_EQ(fileHolding(options.preferencesPath, secret), QString());
        EXPECT_EQ(fileHolding(options.documentsDir, secret), QString());
    }
}

} // namespace
