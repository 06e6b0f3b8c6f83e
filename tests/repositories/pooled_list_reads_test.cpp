/*
 * Checks a listener whose snapshots are turned into lists on pool threads and handed back to the
 * test's thread. The danger is in the timing: reads can overlap, fail, or end after the listener
 * was removed. The tests hold a chosen read on a semaphore, let something else happen, release it
 * and then look at which lists and failures arrived. A plain listener on the same query tells them
 * when a snapshot has been given out.
 */
#include "platform/document_store/local_document_store.h"
#include "platform/error.h"
#include "repositories/pooled_list_reads.h"
#include "support/wait.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

const QString kItems = QStringLiteral("stores/kestrel/items");

// A pooled list of document ids beside a plain listener of the same query, which is told
// each snapshot just after the pooled one (listeners are told in the order they came).
struct PooledListReads : ::testing::Test {
    // Declared before the store, which opens its file inside this directory and must be closed
    // before the directory is removed.
    QTemporaryDir dir;
    platform::LocalDocumentStore store{dir.filePath("store.sqlite")};
    std::shared_ptr<platform::ValueReleaser> releaser = std::make_shared<platform::ValueReleaser>();
    QList<QStringList> delivered;
    QStringList failures;
    int snapshots = 0;
    platform::ListenerRegistration plain;

    platform::ListenerRegistration listen(std::function<QStringList(const platform::QuerySnapshot&)> read)
    {
        // Has to be registered before the plain listener: a rise in `snapshots` then means that
        // the pooled listener has already been told.
        auto registration = repository::listenPooled<QString>(
            store, platform::Query(kItems), std::move(read), [this](QStringList ids) { delivered << ids; },
            [this](const QString& message) { failures << message; }, releaser);
        plain = store.listen(platform::Query(kItems), [this](const platform::QuerySnapshot&) { ++snapshots; }, {});
        return registration;
    }
    // Returns once the new snapshot was given out, not once it was read; the pooled read may still
    // be running or blocked. The count is taken before the write so that a quick delivery is not
    // missed.
    void put(const QString& id)
    {
        const int before = snapshots;
        await(store.set(kItems + "/" + id, {{"n", 1}}));
        EXPECT_TRUE(processUntil([&] { return snapshots > before; }));
    }
    // Until every read has ended and what it handed back was taken.
    static void settle()
    {
        // An idle pool only means that the reads have ended. Their results reach this thread as
        // events, hence the extra round of event processing.
        EXPECT_TRUE(processUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
        QCoreApplication::processEvents();
    }
    static QStringList idsOf(const platform::QuerySnapshot& snapshot)
    {
        QStringList ids;
        for (const platform::DocumentSnapshot& document : snapshot.documents)
            ids << document.id;
        return ids;
    }
};

TEST_F(PooledListReads, AListStillBeingReadWhenALaterSnapshotComesIsDropped)
{
    QSemaphore firstMayEnd;
    // Atomic because the reads run on pool threads while the test's thread looks at the count.
    std::atomic<int> reads = 0;
    const platform::ListenerRegistration pooled = listen([&](const platform::QuerySnapshot& snapshot) {
        // Blocks only the first read, that of the empty collection, until the test releases it.
        if (reads++ == 0)
            firstMayEnd.acquire();
        return idsOf(snapshot);
    });
    ASSERT_TRUE(processUntil([&] { return snapshots == 1; }));
    put("a");
    firstMayEnd.release();
    // A count of two shows that the later snapshot was read as well; `settle` then gives the first
    // list its chance to arrive wrongly.
    ASSERT_TRUE(processUntil([&] { return reads == 2 && !delivered.isEmpty(); }));
    settle();
    EXPECT_EQ(delivered, QList<QStringList>{{"a"}}) << "the empty first list came after the later one";

    put("b");
    ASSERT_TRUE(processUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered.last(), (QStringList{"a", "b"}));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(PooledListReads, AFailedReadIsAnErrorTheListenerGoesOnAndNothingComesOnceRemoved)
{
    QSemaphore lastMayEnd;
    platform::ListenerRegistration pooled = listen([&lastMayEnd](const platform::QuerySnapshot& snapshot) {
        const QStringList ids = idsOf(snapshot);
        // Thrown on a pool thread, and must arrive as a message in `failures` on the test's
        // thread.
        if (ids.contains("bad"))
            throw Error(QStringLiteral("The item bad cannot be read."));
        if (ids.contains("last"))
            lastMayEnd.acquire();
        return ids;
    });
    ASSERT_TRUE(processUntil([&] { return delivered.size() == 1; }));
    put("bad");
    ASSERT_TRUE(processUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList{"The item bad cannot be read."});

    // With the bad item gone the collection is empty and readable again, so a second empty list
    // shows that the listener survived the failure.
    await(store.remove(kItems + "/bad"));
    ASSERT_TRUE(processUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered.last(), QStringList());

    // Removed while the new snapshot is being read: its list never comes.
    put("last");
    // Removal comes before the release, so the read is still blocked and can end only after the
    // listener is gone.
    pooled.remove();
    lastMayEnd.release();
    settle();
    // The two empty lists from before and after the bad item; `last` must add neither a list nor a
    // failure.
    EXPECT_EQ(delivered.size(), 2);
    EXPECT_EQ(failures.size(), 1);
}

} // namespace
