#include "platform/store_backups.h"

#include "platform/document_store/local_document_store.h"
#include "platform/error.h"
#include "support/damaged_files.h"
#include "support/wait.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ravelin;
using namespace ravelin::platform;
using ravelin::test::await;

namespace {

mode_t backupModeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 0777;
}

struct StoreBackupsTest : ::testing::Test {
    QTemporaryDir dir;
    QString storeFile = dir.filePath("document_store.sqlite");
    StoreBackups backups{storeFile, StoreBackups::defaultFolderFor(storeFile)};

    static QDateTime day(int n, int hour = 10) { return QDateTime(QDate(2025, 6, n), QTime(hour, 0)); }

    // Writes documents of about a kilobyte each, so the file spans many pages.
    static void fill(LocalDocumentStore& store, const QString& prefix, int count)
    {
        for (int i = 0; i < count; ++i)
            await(store.set(QStringLiteral("stores/s/items/%1-%2").arg(prefix).arg(i),
                {{"n", qint64(i)}, {"text", QString(1000, u'x')}}));
    }
    // What a copy of the backup holds, read as the store reads its file.
    QStringList idsIn(const StoreBackup& backup)
    {
        const QString copy = dir.filePath("read-" + QFileInfo(backup.path).fileName());
        StoreBackups(copy, backups.folder()).restore(backup);
        LocalDocumentStore store(copy);
        QStringList ids;
        for (const DocumentSnapshot& doc : await(store.get(Query("stores/s/items"))).documents)
            ids.append(doc.id);
        return ids;
    }
};

TEST_F(StoreBackupsTest, OneCopyADayOfTheStoreInUseTheNewestSevenKeptOwnerOnly)
{
    EXPECT_EQ(backups.backUpIfDue(day(1)), std::nullopt) << "no store yet, nothing to copy";
    LocalDocumentStore store(storeFile);
    fill(store, "a", 2);

    // Taken while the store is open, its last commits still in the write-ahead log.
    const auto first = backups.backUpIfDue(day(1));
    ASSERT_TRUE(first);
    EXPECT_EQ(QFileInfo(first->path).fileName(), "document_store-20250601T100000.sqlite");
    EXPECT_EQ(backupModeOf(first->path), 0600u);
    EXPECT_EQ(backupModeOf(backups.folder()), 0700u);
    EXPECT_EQ(backups.backUpIfDue(day(1, 18)), std::nullopt) << "one a day";

    fill(store, "b", 1);
    for (int n = 2; n <= 9; ++n)
        ASSERT_TRUE(backups.backUpIfDue(day(n)));
    const QList<StoreBackup> kept = backups.list();
    ASSERT_EQ(kept.size(), StoreBackups::kKept);
    EXPECT_EQ(kept.first().takenAt, day(9)) << "newest first";
    EXPECT_EQ(kept.last().takenAt, day(3));
    EXPECT_FALSE(QFileInfo::exists(first->path));
    EXPECT_EQ(QDir(backups.folder()).entryList(QDir::Files).size(), StoreBackups::kKept) << "no journals left beside";

    EXPECT_EQ(idsIn(kept.last()), (QStringList{"a-0", "a-1", "b-0"}));
}

TEST_F(StoreBackupsTest, ACopyIsTheStoreAsItWasWhenTaken)
{
    LocalDocumentStore store(storeFile);
    fill(store, "a", 1);
    const auto monday = backups.backUpIfDue(day(2));
    ASSERT_TRUE(monday);
    fill(store, "b", 1);
    EXPECT_EQ(idsIn(*monday), QStringList{"a-0"});
}

TEST_F(StoreBackupsTest, DamageIsFoundOnAnyPageAndTheNewestSoundBackupIsChosen)
{
    {
        LocalDocumentStore store(storeFile);
        fill(store, "a", 60);
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE(backups.backUpIfDue(day(n)));
    }
    EXPECT_EQ(databaseDamage(dir.filePath("absent.sqlite")), std::nullopt);
    EXPECT_EQ(databaseDamage(storeFile), std::nullopt);
    const int pages = test::pageCount(storeFile);
    ASSERT_GT(pages, 10);

    const struct {
        const char* name;
        int page;
    } cases[] = {{"the header's page", 1}, {"a page far into the file", pages / 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString damaged = dir.filePath(QStringLiteral("damaged-%1.sqlite").arg(c.page));
        ASSERT_TRUE(QFile::copy(storeFile, damaged));
        test::damagePage(damaged, c.page);
        const auto damage = databaseDamage(damaged);
        ASSERT_TRUE(damage);
        EXPECT_FALSE(damage->isEmpty());
    }

    // The newest backup is damaged too: the one before it is offered.
    test::damagePage(backups.list().first().path, 2);
    QStringList skipped;
    const auto sound = backups.newestSound(&skipped);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->takenAt, day(2));
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_TRUE(skipped.first().contains("document_store-20250603T100000.sqlite"));

    try {
        backups.restore(*sound);
        FAIL() << "restored over a store still in place";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("is still in place"));
    }
    ASSERT_TRUE(QFile::remove(storeFile));
    backups.restore(*sound);
    EXPECT_EQ(backupModeOf(storeFile), 0600u);
    EXPECT_EQ(databaseDamage(storeFile), std::nullopt);
    LocalDocumentStore restored(storeFile);
    EXPECT_EQ(await(restored.get(Query("stores/s/items"))).documents.size(), 60);
}

} // namespace
