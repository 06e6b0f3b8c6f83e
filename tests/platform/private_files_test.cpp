#include "platform/private_files.h"

#include "platform/box_store.h"
#include "platform/crash_log_file.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ravelin::platform;
using ravelin::test::await;

namespace {

using Permissions = QFileDevice::Permissions;

constexpr Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;
constexpr Permissions kReadableByAll = kOwnerFile | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr Permissions kOpenFolder = kOwnerFolder | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                    | QFileDevice::ReadOther | QFileDevice::ExeOther;
constexpr Permissions kModeBits = kOwnerFolder | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                                  | QFileDevice::ExeOther;

const QString kBox = QStringLiteral("tab_prefs");

// The owner, group and other bits, without Qt's bits for the current user.
Permissions modeOf(const QString& path) { return QFileInfo(path).permissions() & kModeBits; }

// Runs under the usual umask, which leaves new files readable by everyone.
class PrivateFilesTest : public ::testing::Test {
protected:
    void SetUp() override { previousMask_ = ::umask(022); }
    void TearDown() override { ::umask(previousMask_); }

    QString boxesFolder() const { return QDir(documentsDir()).filePath(QStringLiteral("Ravelin")); }
    QString boxFile() const { return QDir(boxesFolder()).filePath(kBox + QStringLiteral(".sqlite")); }
    QString crashLog() const { return QDir(applicationSupportDir()).filePath(QStringLiteral("crash_log.txt")); }

    // Opens a box and writes to it, writes the crash log past its size limit (so that it
    // is rewritten whole) and writes a preference twice (QSettings replaces the file).
    // The box store stays open, so that the box's journals are there to check.
    void useEverything()
    {
        boxes_.init(documentsDir());
        await(boxes_.open(kBox));
        boxes_.box(kBox).put(QStringLiteral("open_tabs"), QStringLiteral("[]"));

        CrashLogFile log(&applicationSupportDir);
        log.init();
        const QString large(150 * 1024, u'x');
        log.record(large, QString(), QStringLiteral("test"));
        log.record(large, QString(), QStringLiteral("test"));

        Preferences preferences;
        preferences.setString(QStringLiteral("shopify_store_url"), QStringLiteral("shop.example"));
        preferences.setBool(QStringLiteral("firestore_migrated"), true);
    }

    void expectPrivate()
    {
        for (const QString& folder : {boxesFolder(), applicationSupportDir(), applicationConfigDir()})
            EXPECT_EQ(modeOf(folder), kOwnerFolder) << folder.toStdString();
        const QStringList files{boxFile(), boxFile() + QStringLiteral("-wal"), boxFile() + QStringLiteral("-shm"),
                                crashLog(), Preferences::defaultFilePath()};
        for (const QString& file : files) {
            ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
            EXPECT_EQ(modeOf(file), kOwnerFile) << file.toStdString();
        }
    }

private:
    mode_t previousMask_ = 0;
    BoxStore boxes_;
};

void createWithPermissions(const QString& path, Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

TEST_F(PrivateFilesTest, NewFoldersAndFilesAreTheAccountsAlone)
{
    useEverything();
    expectPrivate();
}

TEST_F(PrivateFilesTest, WhatAnEarlierVersionLeftReadableIsNarrowed)
{
    for (const QString& file : {boxFile(), boxFile() + QStringLiteral("-wal"), boxFile() + QStringLiteral("-shm"),
                                crashLog(), Preferences::defaultFilePath()})
        createWithPermissions(file, kReadableByAll);
    for (const QString& folder : {boxesFolder(), applicationSupportDir(), applicationConfigDir()})
        ASSERT_TRUE(QFile(folder).setPermissions(kOpenFolder));

    useEverything();
    expectPrivate();
}

TEST_F(PrivateFilesTest, AFolderThatCannotBeCreatedIsNamed)
{
    const QString blocker = QDir(applicationSupportDir()).filePath(QStringLiteral("blocker"));
    createWithPermissions(blocker, kOwnerFile);
    const QString folder = QDir(blocker).filePath(QStringLiteral("inside"));
    try {
        makePrivateFile(QDir(folder).filePath(QStringLiteral("file")));
        FAIL() << "a file under a plain file was created";
    } catch (const ravelin::Error& e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(folder))) << e.what();
    }
}

} // namespace
