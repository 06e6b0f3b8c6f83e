/*
 * Kills a process in the middle of a run of batch commits and checks what the SQLite file holds
 * afterwards. The parent test starts this same executable with a filter that selects the disabled
 * test at the end, and passes the database path in an environment variable. The child prints a
 * line after each commit, and the parent waits for a chosen line before it kills. It then reads
 * the file with plain SQL and last reopens it through the store.
 */
#include "platform/document_store/local_document_store.h"
#include "platform/sqlite_database.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <map>

using namespace ravelin::platform;
using namespace ravelin::test;
using namespace Qt::StringLiterals;

namespace {

const char* const kFileVariable = "RAVELIN_DURABILITY_FILE";
constexpr int kChunks = 20;
constexpr int kChunkSize = WriteBatch::kMaxWrites;

// Fixed widths let the chunk be read back from the id: chunk 3, n 7 gives c03-007.
QString idOf(int chunk, int n) { return u"c%1-%2"_s.arg(chunk, 2, 10, QLatin1Char('0')).arg(n, 3, 10, QLatin1Char('0')); }

} // namespace

// A process killed while it commits 10,000 documents in chunks of 500 leaves each
// chunk whole or absent, the chunks before it all present, and a sound file.
TEST(LocalStoreDurabilityTest, AKilledWriterLeavesWholeChunksAndASoundFile)
{
    struct Row {
        int killAfterChunk;
        int pauseMs;
    };
    // The pause shifts the kill to a different moment after the awaited line.
    for (const Row row : {Row{2, 0}, Row{9, 2}, Row{15, 5}}) {
        SCOPED_TRACE(row.killAfterChunk);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString file = folder.filePath(u"document_store.sqlite"_s);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kFileVariable), file);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_also_run_disabled_tests"_s,
                     u"--gtest_filter=LocalStoreDurabilityChild.DISABLED_CommitsTenThousandDocuments"_s});
        QByteArray output;
        // The newline ends the number, so a longer number with the same first digits cannot match.
        const QByteArray mark = "chunk " + QByteArray::number(row.killAfterChunk) + '\n';
        ASSERT_TRUE(processUntil(
            [&] {
                // Output is gathered because a line may arrive in pieces; a child that exits early
                // also ends the wait.
                output += child.readAllStandardOutput();
                return output.contains(mark) || child.state() == QProcess::NotRunning;
            },
            60000));
        ASSERT_TRUE(output.contains(mark)) << output.toStdString();
        QThread::msleep(row.pauseMs);
        child.kill();
        ASSERT_TRUE(processUntil([&] { return child.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "the writer finished before it was killed";

        {
            // This scope ends the raw connection before the store opens the same file.
            SqliteDatabase raw(file);
            SqliteStatement check = raw.prepare(u"PRAGMA integrity_check"_s);
            ASSERT_TRUE(check.step());
            EXPECT_EQ(check.columnText(0), u"ok"_s);
            std::map<int, int> perChunk;
            SqliteStatement ids = raw.prepare(u"SELECT id FROM documents WHERE collection = 'items'"_s);
            // For c03-007, mid(1, 2) is "03", so the row counts towards chunk 3.
            while (ids.step())
                ++perChunk[ids.columnText(0).mid(1, 2).toInt()];
            int present = 0;
            // The map iterates in ascending chunk order, so a gap shows up as a chunk number above
            // present.
            for (const auto& [chunk, count] : perChunk) {
                EXPECT_EQ(chunk, present) << "chunks are committed in order";
                EXPECT_EQ(count, kChunkSize) << "chunk " << chunk << " is partly written";
                ++present;
            }
            // Chunks count from 0: once "chunk 2" is printed, at least three must be there.
            EXPECT_GT(present, row.killAfterChunk);
        }

        LocalDocumentStore reopened(file);
        await(reopened.set(u"items/after"_s, {{u"n"_s, 1}}));
        EXPECT_TRUE(await(reopened.get(u"items/"_s + idOf(0, kChunkSize - 1))).exists);
    }
}

TEST(LocalStoreDurabilityChild, DISABLED_CommitsTenThousandDocuments)
{
    const QString file = qEnvironmentVariable(kFileVariable);
    ASSERT_FALSE(file.isEmpty()) << "runs only as the child of the durability test";
    LocalDocumentStore store(file);
    for (int chunk = 0; chunk < kChunks; ++chunk) {
        WriteBatch batch;
        for (int n = 0; n < kChunkSize; ++n) {
            batch.set(u"items/"_s + idOf(chunk, n),
                      {{u"chunk"_s, chunk}, {u"n"_s, n}, {u"name"_s, u"Bottle %1"_s.arg(n)}, {u"price"_s, 12.5}});
        }
        await(store.commit(std::move(batch)));
        // Printed after the commit returns, and std::endl flushes, so the parent is not left
        // waiting on buffered text.
        std::cout << "chunk " << chunk << std::endl;
    }
}
