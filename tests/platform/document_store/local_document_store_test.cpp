/*
 * Runs LocalDocumentStore on real SQLite files in a temporary folder, from opening, upgrading and
 * damage to what listeners and changesSince() tell. Where two instances share a file, mine mostly
 * does not poll, so it learns of commits by theirs through its own work at a moment the test
 * chooses. The second store option is how long the change log is kept: 0ms trims it to the newest
 * commit, which forces the paths that must do without it. Raw SqliteDatabase connections prepare
 * or inspect what the store itself would not show.
 */
#include "platform/document_store/local_document_store.h"
#include "platform/document_store/document_size.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/sqlite_database.h"
#include "platform/document_store/store_suite/store_suite.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin::platform;
using namespace ravelin::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class LocalDocumentStoreTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Nothing here makes the data folder, so the store has to create it when it opens the file.
    QString file() const { return folder.filePath(u"data/document_store.sqlite"_s); }

    // Runs the task to its end and gives the error's message, or an empty string if it succeeded.
    // Only ravelin::Error is caught; another exception fails the test.
    static QString failureOf(QCoro::Task<> task)
    {
        try {
            await(std::move(task));
        } catch (const ravelin::Error& e) {
            return e.message();
        }
        return {};
    }

    QTemporaryDir folder;
};

// An instance that never looks for other instances' commits by itself.
LocalDocumentStoreOptions notPolling() { return {std::chrono::hours(1), std::chrono::minutes(10)}; }

} // namespace

TEST_F(LocalDocumentStoreTest, TheFileIsPrivateToItsOwnerAndKeepsAWriteAheadLog)
{
    LocalDocumentStore store(file());
    // The write makes sure there is a log file to look at. The store must stay open during the
    // checks, as SQLite removes the -wal file when the last connection closes.
    await(store.set(u"users/u1"_s, {{u"secret"_s, u"s"_s}}));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString& path : {file(), file() + u"-wal"_s}) {
        SCOPED_TRACE(path.toStdString());
        const QFileDevice::Permissions permissions = QFileInfo(path).permissions();
        EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        EXPECT_FALSE(permissions & others);
    }
    // The mode is kept in the file itself, so a second connection sees what the store set.
    SqliteDatabase raw(file(), SqliteDatabase::Access::ReadOnly);
    SqliteStatement mode = raw.prepare(u"PRAGMA journal_mode"_s);
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.columnText(0), u"wal"_s);
}

TEST_F(LocalDocumentStoreTest, ADocumentAtTheSizeLimitIsTakenAndOneByteMoreIsRefused)
{
    LocalDocumentStore store(file(), notPolling());
    const QString path = u"stores/kestrel/notes/long"_s;
    const QVariantMap empty{{u"text"_s, QString()}};
    // Bytes left for the text once path, field name and the rest are counted. With 1001 left, the
    // text below would be 500 two-byte characters and one a.
    const qsizetype room = kMaxDocumentBytes - storedDocumentBytes(path, empty);
    // Two-byte characters, as the cloud counts them, and an odd byte to make up the rest.
    const QVariantMap atLimit{{u"text"_s, QString(room / 2, u'é') + QString(room % 2, u'a')}};
    // Makes sure the text is counted byte for byte; otherwise the two writes below would not lie
    // on either side of the limit.
    ASSERT_EQ(storedDocumentBytes(path, atLimit), kMaxDocumentBytes);
    EXPECT_EQ(failureOf(store.set(path, atLimit)), QString());
    const QVariantMap over{{u"text"_s, atLimit.value(u"text"_s).toString() + u'a'}};
    EXPECT_EQ(failureOf(store.set(path, over)),
        u"The document %1 would take %2 bytes; a document can take at most %3"_s.arg(path)
            .arg(kMaxDocumentBytes + 1)
            .arg(kMaxDocumentBytes));
}

TEST_F(LocalDocumentStoreTest, TheDefaultFileIsInTheApplicationSupportFolder)
{
    // Only the path is looked at; no store is opened in the real folder.
    EXPECT_EQ(QFileInfo(LocalDocumentStore::defaultFilePath()).absolutePath(), applicationSupportDir());
    EXPECT_EQ(QFileInfo(LocalDocumentStore::defaultFilePath()).fileName(), u"document_store.sqlite"_s);
}

TEST_F(LocalDocumentStoreTest, SeveralInstancesOpeningANewFileAtOnceAllOpen)
{
    // All four are created and asked to open before any is awaited, so they compete to set up the
    // same new file. Five rounds with fresh files give a clash more chances to show.
    for (int round = 0; round < 5; ++round) {
        const QString path = folder.filePath(u"fresh%1.sqlite"_s.arg(round));
        std::vector<std::unique_ptr<LocalDocumentStore>> stores;
        for (int i = 0; i < 4; ++i)
            stores.push_back(std::make_unique<LocalDocumentStore>(path));
        std::vector<QCoro::Task<>> opening;
        for (auto& store : stores)
            opening.push_back(store->ready());
        for (auto& task : opening)
            EXPECT_EQ(failureOf(std::move(task)), QString());
    }
}

TEST_F(LocalDocumentStoreTest, AFileThatCannotServeIsReportedClearly)
{
    struct Row {
        const char* name;
        std::function<void(const QString& path)> prepare;
        QString needle;
    };
    const std::vector<Row> rows{
        {"not a database",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
         },
         u"not a database"_s},
        {"written by a newer version",
         [](const QString& path) { SqliteDatabase(path).exec(u"PRAGMA user_version = 99"_s); }, u"newer version"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder.filePath(QString::fromLatin1(row.name) + u".sqlite"_s);
        row.prepare(path);
        LocalDocumentStore store(path);
        const QString failure = failureOf(store.ready());
        EXPECT_TRUE(failure.contains(row.needle)) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QFileInfo(path).fileName())) << failure.toStdString();

        // Someone who only listens must learn of the failure too, through the error callback and
        // without a snapshot before it.
        auto listener = record(store, u"items/a"_s);
        ASSERT_TRUE(processUntil([&] { return !listener->errors.isEmpty(); }));
        EXPECT_TRUE(listener->errors.front().contains(row.needle));
        EXPECT_TRUE(listener->snapshots.empty());
    }
}

TEST_F(LocalDocumentStoreTest, AFileOfTheEarlierLayoutKeepsItsDocumentsAndGainsUpdateTimes)
{
    {
        LocalDocumentStore store(file());
        await(store.set(u"items/a"_s, {{u"n"_s, 1}}));
    }
    {
        // The earlier layout: no update times, schema version 1.
        SqliteDatabase raw(file());
        // Copies the rows aside and rebuilds the table without update times. Setting user_version
        // back is what makes the store upgrade the file the next time it opens.
        raw.exec(u"CREATE TABLE old AS SELECT collection, id, data FROM documents; DROP TABLE documents; "
                 "CREATE TABLE documents (collection TEXT NOT NULL, id TEXT NOT NULL, data BLOB NOT NULL, "
                 "PRIMARY KEY (collection, id)) WITHOUT ROWID; INSERT INTO documents SELECT * FROM old; "
                 "DROP TABLE old; PRAGMA user_version = 1"_s);
    }
    LocalDocumentStore store(file());
    const DocumentSnapshot read = await(store.get(u"items/a"_s));
    EXPECT_TRUE(identical(QVariant(read.data), QVariant(QVariantMap{{u"n"_s, 1LL}})));
    ASSERT_FALSE(read.updateTime.isEmpty());
    WriteBatch batch;
    // The update time given by the upgrade must work as a precondition. The first commit gives the
    // document a new one, so the same batch no longer fits the second time.
    batch.update(u"items/a"_s, {{u"n"_s, 2}}).requireUpdateTime(read.updateTime);
    await(store.commit(batch));
    EXPECT_TRUE(failureOf(store.commit(batch)).contains(u"changed"_s)) << "the second write finds the first";
}

TEST_F(LocalDocumentStoreTest, AnUnreadableDocumentFailsWhatReadsIt)
{
    LocalDocumentStore store(file());
    await(store.set(u"items/a"_s, {{u"n"_s, 1}}));
    // Written straight to the table, as the store would only ever write data it can read back.
    SqliteDatabase(file()).exec(u"UPDATE documents SET data = x'a1ff'"_s);

    EXPECT_THROW(await(store.get(u"items/a"_s)), ravelin::Error);
    try {
        await(store.get(Query(u"items"_s)));
        ADD_FAILURE() << "the query read a damaged document";
    } catch (const ravelin::Error& e) {
        // A query reads many documents, so its error has to name the one that is damaged.
        EXPECT_TRUE(e.message().contains(u"items/a"_s)) << e.what();
        EXPECT_TRUE(e.message().contains(u"unreadable"_s)) << e.what();
    }
    auto listener = record(store, Query(u"items"_s));
    ASSERT_TRUE(processUntil([&] { return !listener->errors.isEmpty(); }));
    await(store.set(u"items/b"_s, {{u"n"_s, 1}}));
    // That nothing arrives cannot be waited for, so the events get 100 ms in which a wrong
    // snapshot could come.
    processFor(100);
    EXPECT_TRUE(listener->snapshots.empty()) << "an error ends the listener";
    EXPECT_EQ(listener->errors.size(), 1);
}

TEST_F(LocalDocumentStoreTest, AnotherInstancesChangeComesInItsOwnSnapshotBeforeOwnPendingWrites)
{
    LocalDocumentStore mine(file(), notPolling());
    LocalDocumentStore theirs(file());
    auto listener = record(mine, u"_config/main"_s);
    ASSERT_TRUE(listener->waitForCount(1));
    await(theirs.merge(u"_config/main"_s, {{u"theirs"_s, 1}}));
    // This one commit brings two snapshots: first the other instance's change alone, already
    // committed, then both fields with the own write pending. With the first, empty one that makes
    // three, and all must have come by the time the commit is done, as nothing waits for them
    // here.
    await(mine.merge(u"_config/main"_s, {{u"mine"_s, 2}}));
    ASSERT_EQ(listener->snapshots.size(), 3u);
    EXPECT_TRUE(identical(QVariant(listener->snapshots[1].data), QVariant(QVariantMap{{u"theirs"_s, 1LL}})));
    EXPECT_FALSE(listener->snapshots[1].metadata.hasPendingWrites);
    EXPECT_TRUE(identical(QVariant(listener->snapshots[2].data), QVariant(QVariantMap{{u"mine"_s, 2LL}, {u"theirs"_s, 1LL}})));
    EXPECT_TRUE(listener->snapshots[2].metadata.hasPendingWrites);
}

TEST_F(LocalDocumentStoreTest, ListenersCatchUpWhenTheChangeLogNoLongerReachesBack)
{
    LocalDocumentStore mine(file(), notPolling());
    LocalDocumentStore theirs(file(), {250ms, 0ms});
    auto listener = record(mine, Query(u"items"_s));
    ASSERT_TRUE(listener->waitForCount(1));
    await(theirs.set(u"items/t1"_s, {{u"n"_s, 1}}));
    // The second commit pushes the first out of the log, so a reader that has seen neither finds a
    // gap.
    await(theirs.set(u"items/t2"_s, {{u"n"_s, 2}}));
    SqliteStatement count = SqliteDatabase(file()).prepare(u"SELECT COUNT(*) FROM commits"_s);
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.columnInt64(0), 1) << "the log keeps only the newest commit";

    // Mine finds the gap while committing and cannot tell from the log that t1 was added, so the
    // listener must get its data by a fresh read. That ends later than the commit, hence the wait.
    await(mine.set(u"items/m1"_s, {{u"n"_s, 3}}));
    ASSERT_TRUE(listener->waitUntil(
        [](const QuerySnapshot& s) { return idsOf(s) == QStringList{u"m1"_s, u"t1"_s, u"t2"_s}; }));
    EXPECT_FALSE(listener->snapshots.back().metadata.hasPendingWrites);
    EXPECT_TRUE(listener->errors.isEmpty());
}

TEST_F(LocalDocumentStoreTest, AnotherInstancesChangeSeenByARefusedCommitStillReachesTheListeners)
{
    LocalDocumentStore mine(file(), notPolling());
    LocalDocumentStore theirs(file());
    auto listener = record(mine, Query(u"items"_s));
    ASSERT_TRUE(listener->waitForCount(1));
    await(theirs.set(u"items/t1"_s, {{u"n"_s, 1}}));
    await(mine.set(u"items/m1"_s, {{u"n"_s, 2}}));
    // The listener must hold t1 first, or its removal would show nothing.
    ASSERT_TRUE(listener->waitUntil([](const QuerySnapshot& s) { return idsOf(s) == QStringList{u"m1"_s, u"t1"_s}; }));

    // The refused commit looks at the other instance's removal before it fails; the
    // next commit must still tell the listener of it.
    await(theirs.remove(u"items/t1"_s));
    WriteBatch stale;
    stale.update(u"items/m1"_s, {{u"n"_s, 3}});
    stale.requireUpdateTime(u"999999"_s);
    EXPECT_THROW(await(mine.commit(std::move(stale))), WritePreconditionError);
    // If the refused commit had marked the removal as seen without passing it on, this commit
    // would not look at it again and t1 would stay in the list.
    await(mine.set(u"items/m2"_s, {{u"n"_s, 4}}));
    EXPECT_TRUE(listener->waitUntil([](const QuerySnapshot& s) { return idsOf(s) == QStringList{u"m1"_s, u"m2"_s}; }))
        << idsOf(listener->snapshots.back()).join(u',').toStdString();
}

TEST_F(LocalDocumentStoreTest, ACommitStillRunningWhenTheStoreGoesIsKept)
{
    auto store = std::make_unique<LocalDocumentStore>(file());
    auto listener = record(*store, u"items/a"_s);
    QCoro::Task<> writing = store->set(u"items/a"_s, {{u"n"_s, 1}});
    // Destroys the store while the write is still under way; the task must finish all the same,
    // and the listener object outlives its store.
    store.reset();
    await(std::move(writing));
    EXPECT_TRUE(listener->snapshots.empty());

    // Only a new instance can show that the write reached the file.
    LocalDocumentStore reopened(file());
    EXPECT_TRUE(await(reopened.get(u"items/a"_s)).exists);
}

TEST_F(LocalDocumentStoreTest, AListenerWithinARunningOneShowsItsMatchesAndFollowsEveryChange)
{
    LocalDocumentStore mine(file(), notPolling());
    LocalDocumentStore theirs(file());
    for (int n = 1; n <= 6; ++n)
        await(mine.set(u"items/d%1"_s.arg(n), {{u"n"_s, n}}));
    auto wide = record(mine, Query(u"items"_s).where(u"n"_s, Query::Op::GreaterOrEqual, 2));
    ASSERT_TRUE(wide->waitForCount(1));
    // Not yet seen by this instance when the second listener starts.
    await(theirs.set(u"items/t7"_s, {{u"n"_s, 7}}));

    auto narrow = record(mine, Query(u"items"_s).where(u"n"_s, Query::Op::GreaterOrEqual, 4));
    EXPECT_TRUE(narrow->snapshots.empty()) << "the first snapshot comes after listen() has returned";
    ASSERT_TRUE(narrow->waitForCount(1));
    const QStringList first = idsOf(narrow->snapshots.front());
    // Both are right: the first result may come from what the running listener holds, which lacks
    // t7, or already include the other instance's commit.
    const QStringList held{u"d4"_s, u"d5"_s, u"d6"_s};
    EXPECT_TRUE(first == held || first == held + QStringList{u"t7"_s}) << first.join(u',').toStdString();

    WriteBatch batch;
    // With n going from 3 to 8, d3 enters the narrower query, while d5 leaves by removal.
    batch.set(u"items/d3"_s, {{u"n"_s, 8}});
    batch.remove(u"items/d5"_s);
    await(mine.commit(std::move(batch)));
    // In order of n, 4, 6, 7 and 8, though the query names no order: the range filter on n sets
    // it. By now t7 must be there whichever way the listener began.
    const QStringList expected{u"d4"_s, u"d6"_s, u"t7"_s, u"d3"_s};
    EXPECT_TRUE(narrow->waitUntil([&](const QuerySnapshot& s) { return idsOf(s) == expected; }))
        << idsOf(narrow->snapshots.back()).join(u',').toStdString();
    EXPECT_TRUE(narrow->errors.isEmpty());
}

TEST_F(LocalDocumentStoreTest, AListenerStartedWhileARunningOneCatchesUpMissesNothing)
{
    LocalDocumentStore mine(file(), notPolling());
    LocalDocumentStore theirs(file(), {250ms, 0ms});
    auto wide = record(mine, Query(u"items"_s).where(u"n"_s, Query::Op::GreaterOrEqual, 0));
    ASSERT_TRUE(wide->waitForCount(1));
    await(theirs.set(u"items/t1"_s, {{u"n"_s, 1}}));
    await(theirs.set(u"items/t2"_s, {{u"n"_s, 2}}));
    // This commit finds the log no longer reaching back: the running listener reads
    // its data afresh, and the second starts while that read is under way.
    await(mine.set(u"items/m1"_s, {{u"n"_s, 3}}));
    auto narrow = record(mine, Query(u"items"_s).where(u"n"_s, Query::Op::GreaterOrEqual, 1));
    // A second listener that took over the running one's data as it was before the fresh read
    // would lack t1 and t2, and with no later commit it would never get them.
    const QStringList expected{u"t1"_s, u"t2"_s, u"m1"_s};
    EXPECT_TRUE(narrow->waitUntil([&](const QuerySnapshot& s) { return idsOf(s) == expected; }))
        << idsOf(narrow->snapshots.back()).join(u',').toStdString();
    EXPECT_TRUE(narrow->errors.isEmpty());
}

namespace {

// The changes must be present; callers check that first, as an empty optional must not be
// dereferenced.
QStringList idsIn(const std::optional<QueryChanges>& changes)
{
    QStringList ids;
    for (const DocumentSnapshot& document : changes->documents)
        ids.append(document.id);
    return ids;
}

QVariantMap dated(const QString& date) { return {{u"date"_s, date}}; }

} // namespace

// What changed since a read, told from the change log while it reaches back, and after
// that from each document's number of its last change.
class LocalStoreChangesSince : public LocalDocumentStoreTest, public ::testing::WithParamInterface<bool> {
protected:
    bool logKept() const { return GetParam(); }
    // Neither instance polls. Ten minutes outlast the test, so the log reaches back to each read
    // time; 0ms trims it at every commit.
    LocalDocumentStoreOptions options() const
    {
        return {std::chrono::hours(1), logKept() ? std::chrono::milliseconds(std::chrono::minutes(10)) : 0ms};
    }
};

TEST_P(LocalStoreChangesSince, ItGivesWhatEitherInstanceChangedAddedOrRemovedAndWhatWasAskedFor)
{
    LocalDocumentStore mine(file(), options());
    LocalDocumentStore theirs(file(), options());
    const Query byDate = Query(u"lines"_s).orderBy(u"date"_s);
    for (const QString id : {u"a1"_s, u"a2"_s, u"a3"_s})
        await(mine.set(u"lines/"_s + id, dated(u"2025-01-0"_s + id.back())));
    const QuerySnapshot read = await(mine.get(byDate));
    ASSERT_FALSE(read.readTime.isEmpty());
    await(theirs.set(u"lines/a2"_s, dated(u"2025-01-09"_s)));
    await(theirs.set(u"lines/a4"_s, dated(u"2025-01-00"_s)));
    await(mine.set(u"lines/a5"_s, dated(u"2025-01-05"_s)));

    // Asks by name for a1, which has not changed, and for gone, which does not exist: the first
    // must be returned all the same, the second listed as left out.
    const std::optional<QueryChanges> changed = await(mine.changesSince(byDate, read.readTime, {u"a1"_s, u"gone"_s}));
    ASSERT_TRUE(changed);
    // By date a4 has 00, a1 01, a5 05 and a2 now 09; a3 is missing because it neither changed nor
    // was asked for.
    EXPECT_EQ(idsIn(changed), (QStringList{u"a4"_s, u"a1"_s, u"a5"_s, u"a2"_s})) << "in the query's order";
    EXPECT_EQ(changed->leftOut, QStringList{u"gone"_s});
    // Without the log a removal leaves no trace, so the number of matches, here a1 to a5, is given
    // for the caller to compare with its own.
    if (logKept())
        EXPECT_FALSE(changed->size) << "the log names what went";
    else
        EXPECT_EQ(changed->size, 5);
    EXPECT_EQ(changed->documents.last().data, dated(u"2025-01-09"_s));
    EXPECT_FALSE(changed->documents.last().updateTime.isEmpty());

    // A removal, and a document changed out of the query.
    await(theirs.remove(u"lines/a3"_s));
    await(theirs.set(u"lines/a4"_s, {{u"note"_s, u"no date"_s}}));
    await(mine.set(u"lines/a6"_s, dated(u"2025-01-06"_s)));
    // Starts from the read time of the last answer, so the changes told there do not come again.
    const std::optional<QueryChanges> after = await(mine.changesSince(byDate, changed->readTime, {}));
    ASSERT_TRUE(after);
    EXPECT_EQ(idsIn(after), QStringList{u"a6"_s});
    if (logKept()) {
        EXPECT_EQ(QSet<QString>(after->leftOut.cbegin(), after->leftOut.cend()), (QSet<QString>{u"a3"_s, u"a4"_s}));
    } else {
        // a4 is still stored and carries the number of its last change, so it can be named. a3 has
        // no row left: a caller with five documents adds a6 and drops a4, which makes five, and
        // the size of 4 shows that one more is gone.
        EXPECT_EQ(after->leftOut, QStringList{u"a4"_s});
        EXPECT_EQ(after->size, 4) << "a3 gone, told by the count alone";
    }

    // Now a document of the collection lies outside the query: without the log, unchanged
    // ones can no longer be told apart cheaply.
    await(theirs.set(u"lines/a7"_s, dated(u"2025-01-07"_s)));
    await(theirs.set(u"lines/a8"_s, dated(u"2025-01-08"_s)));
    const std::optional<QueryChanges> later = await(mine.changesSince(byDate, after->readTime, {}));
    // No value means that the caller has to run the whole query again; with the log kept, the
    // answer still comes.
    ASSERT_EQ(later.has_value(), logKept());
    if (later)
        EXPECT_EQ(idsIn(later), (QStringList{u"a7"_s, u"a8"_s}));
}

INSTANTIATE_TEST_SUITE_P(ChangeLog, LocalStoreChangesSince, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Kept" : "Trimmed"; });

TEST_F(LocalDocumentStoreTest, ChangesSinceAreNotToldForALimitedQueryOrAnotherHistory)
{
    LocalDocumentStore mine(file());
    await(mine.set(u"lines/a1"_s, dated(u"2025-01-01"_s)));
    const Query byDate = Query(u"lines"_s).orderBy(u"date"_s);
    const QuerySnapshot read = await(mine.get(byDate));
    EXPECT_FALSE(await(mine.changesSince(Query(byDate).limit(1), read.readTime, {})));
    // A read time that cannot be understood gives no value rather than an error.
    EXPECT_FALSE(await(mine.changesSince(byDate, u"not a read time"_s, {})));

    // A read time from further on than this file's history has come.
    LocalDocumentStore other(folder.filePath(u"other.sqlite"_s));
    // Three commits here against one in the first file put this read time ahead of anything the
    // first file has reached.
    for (int i = 0; i < 3; ++i)
        await(other.set(u"lines/b%1"_s.arg(i), dated(u"2025-01-01"_s)));
    const QuerySnapshot ahead = await(other.get(byDate));
    EXPECT_FALSE(await(mine.changesSince(byDate, ahead.readTime, {})));
    // The same query with its own read time is answered, even with nothing changed, so the
    // refusals above come from their arguments.
    EXPECT_TRUE(await(mine.changesSince(byDate, read.readTime, {})));
}
