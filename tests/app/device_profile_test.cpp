/*
 * Checks the device profile, which lets a second copy of the program run on one computer with
 * folders of its own. The first test reads the option from command lines, the second compares the
 * start-up options of a plain and a named profile, and the third starts the built program itself.
 * That last one depends on its order: the plain copy runs first, the display copy joins it, and
 * the copies that must be refused come while both are still running.
 */
#include "app/device_profile.h"
#include "app/startup.h"

#include "platform/error.h"
#include "platform/paths.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace ravelin;
using app::deviceProfileFrom;
using app::StartupOptions;

TEST(DeviceProfile, IsTheOneOptionRead)
{
    // A row with refused set expects an Error and its profile is not looked at; in the others
    // nullopt means that no profile was asked for.
    const struct {
        QStringList arguments;
        std::optional<QString> profile;
        bool refused;
    } cases[] = {
        {{"ravelin"}, std::nullopt, false},
        {{"ravelin", "--device-profile=display"}, "display", false},
        {{"ravelin", "-platform", "offscreen", "--device-profile=Till_2-b"}, "Till_2-b", false},
        {{"ravelin", "--device-profile=../store"}, std::nullopt, true},
        {{"ravelin", "--device-profile="}, std::nullopt, true},
        {{"ravelin", "--device-profile", "display"}, std::nullopt, true},
        {{"ravelin", "--device-profile=a", "--device-profile=b"}, std::nullopt, true},
        {{"ravelin", "--device-profile=" + QString(41, u'x')}, std::nullopt, true},
        // Names Windows keeps for devices, whatever their case.
        {{"ravelin", "--device-profile=CON"}, std::nullopt, true},
        {{"ravelin", "--device-profile=nul"}, std::nullopt, true},
        {{"ravelin", "--device-profile=COM1"}, std::nullopt, true},
        {{"ravelin", "--device-profile=LPT9"}, std::nullopt, true},
        {{"ravelin", "--device-profile=CONSOLE"}, "CONSOLE", false},
        {{"ravelin", "--device-profile=COM10"}, "COM10", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        if (c.refused) {
            EXPECT_THROW(deviceProfileFrom(c.arguments), Error);
            // A refused row has no result to compare, and calling again would throw out of the
            // test.
            continue;
        }
        EXPECT_EQ(deviceProfileFrom(c.arguments), c.profile);
    }
}

TEST(DeviceProfile, HasItsOwnFoldersAndSharesTheStore)
{
    const StartupOptions plain = StartupOptions::forThisUser();
    const StartupOptions display = StartupOptions::forThisUser(QStringLiteral("display"));
    const QString own = QDir(platform::applicationSupportDir()).filePath("profiles/display");
    EXPECT_EQ(display.profileDir, own);
    EXPECT_TRUE(QDir(own).exists());
    // The mask keeps only the read bits of the group and of others, so 0 means that neither may
    // read the folder; the owner's bits do not count.
    EXPECT_EQ(QFile::permissions(own) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    for (const QString& path : {display.documentsDir, display.preferencesPath, display.secretsFile, display.crashLogDir})
        EXPECT_TRUE(path.startsWith(own)) << path.toStdString();
    // A keychain is not kept in the profile's folder, so the secrets of two profiles are told
    // apart by the service name.
    EXPECT_NE(display.keychainService, plain.keychainService);
    EXPECT_EQ(display.embedded.documentStoreFile, plain.embedded.documentStoreFile);
    EXPECT_EQ(display.embedded.fileStorageFolder, plain.embedded.fileStorageFolder);
    EXPECT_EQ(display.deploymentCandidates, plain.deploymentCandidates);
    // Both profiles name the same store files, and just one of the two is marked as the store's
    // keeper.
    EXPECT_TRUE(plain.keepsEmbeddedStore);
    EXPECT_FALSE(display.keepsEmbeddedStore);
}

TEST(DeviceProfile, TheProgramStartsWithAProfileBesideAPlainOne)
{
    // Both copies of the program, as a till and its display on one computer.
    QProcess plain;
    plain.start(QStringLiteral(RAVELIN_EXECUTABLE), {});
    const QString support = platform::applicationSupportDir();
    const QString own = QDir(support).filePath("profiles/display");
    // The crash log's appearance is the sign that the plain copy has come up, and the display is
    // started only then. Should an ASSERT leave the test early, QProcess kills its program when it
    // is destroyed.
    ASSERT_TRUE(test::processUntil([&] { return QFile::exists(support + "/crash_log.txt"); }, 60000));
    QProcess display;
    display.start(QStringLiteral(RAVELIN_EXECUTABLE), {QStringLiteral("--device-profile=display")});
    const bool started = test::processUntil(
        [&] { return QFile::exists(own + "/crash_log.txt") && QDir(own + "/Ravelin").exists("device_info.sqlite"); },
        60000);
    EXPECT_TRUE(started) << QString::fromLocal8Bit(display.readAllStandardError()).toStdString();
    EXPECT_EQ(display.state(), QProcess::Running) << "not refused by the plain copy's lock";
    EXPECT_TRUE(QFile::exists(own + "/instance.lock"));
    EXPECT_FALSE(QFile::exists(own + "/document_store.sqlite")) << "one store, the plain profile's";
    EXPECT_FALSE(QDir(own).exists("backups"));

    // A second copy of the display profile, started while the first still holds that profile's
    // lock.
    QProcess again;
    again.start(QStringLiteral(RAVELIN_EXECUTABLE), {QStringLiteral("--device-profile=display")});
    ASSERT_TRUE(test::processUntil([&] { return again.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(again.exitCode(), 1) << "one running copy per profile";

    QProcess wrong;
    // The slash would make the name a path. Exit code 2 tells a refused name from a profile
    // already in use, which gives 1 above.
    wrong.start(QStringLiteral(RAVELIN_EXECUTABLE), {QStringLiteral("--device-profile=a/b")});
    ASSERT_TRUE(test::processUntil([&] { return wrong.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(wrong.exitCode(), 2);
    EXPECT_TRUE(QString::fromLocal8Bit(wrong.readAllStandardError()).contains("is not a device profile name"));

    // Each copy is asked to end, killed if it has not within 10 s, and waited for again so that it
    // is gone before its QProcess is.
    for (QProcess* running : {&display, &plain}) {
        running->terminate();
        if (!running->waitForFinished(10000))
            running->kill();
        running->waitForFinished(5000);
    }
}
