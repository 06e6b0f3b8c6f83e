/*
 * Tests FirestoreRestStore against a fake database that can be told to fail its next call of a
 * given kind. Reads must fail with a clear message, while writes wait in a queue, show in local
 * reads and listeners at once, and are sent again until they are applied or refused. The expected
 * end state is read from the fake's own data through held(), so the store's view cannot hide a
 * lost write. The last test measures how the pauses between a listener's polls grow and shrink.
 */
#include "support/cloud/cloud_test_support.h"
#include "platform/document_store/field_value.h"
#include "platform/document_store/local_document_store.h"
#include "platform/document_store/store_suite/store_suite.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::platform;
using namespace ravelin::test;
using namespace Qt::StringLiterals;
using Call = fakes::FakeFirestore::Call;
using Fault = fakes::FakeFirestore::Fault;

namespace {

struct CloudStore : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> fake = makeFakeFirestore(dir.path());
    // Built by open(), which reads the fake's address, so it must stay below the fake.
    std::unique_ptr<FirestoreRestStore> store = open();

    // Each call gives an independent store on the same database, which lets a test act as a second
    // device. The one-second time-out is what the expected "within 1 second" messages rest on.
    std::unique_ptr<FirestoreRestStore> open() const
    {
        FirestoreRestOptions options = fastOptions(fake->baseUrl());
        options.requestTimeoutMs = 1000;
        return std::make_unique<FirestoreRestStore>(options, testNetwork(), signedOut());
    }
    // What the database holds, read past the store under test.
    std::optional<QVariantMap> held(const QString& path)
    {
        const DocumentSnapshot s = await(fake->data().get(path));
        return s.exists ? std::optional<QVariantMap>(s.data) : std::nullopt;
    }
    void seed(const QString& path, QVariantMap data) { await(store->set(path, std::move(data))); }
};

const char* faultName(Fault f)
{
    // There is no default case, so a Fault added without a name here ends in the empty string
    // below.
    switch (f) {
    case Fault::Status500:
        return "500";
    case Fault::Status503:
        return "503";
    case Fault::Status429:
        return "429";
    case Fault::Timeout:
        return "time-out";
    case Fault::MalformedBody:
        return "malformed body";
    case Fault::AppliedReplyLost:
        return "applied, reply lost";
    }
    return "";
}

} // namespace

TEST_F(CloudStore, ReadFaultsSurfaceAsReadableErrors)
{
    seed(u"things/a"_s, {{u"n"_s, 1}});
    const struct {
        Fault fault;
        Call call;
        const char* says;
    } rows[] = {
        {Fault::Status500, Call::Get, "The cloud database is not available (HTTP 500): Internal error encountered."},
        {Fault::Status503, Call::RunQuery,
            "The cloud database is not available (HTTP 503): The service is currently unavailable."},
        {Fault::Timeout, Call::Get,
            "The cloud database could not be reached: 127.0.0.1 did not respond within 1 second"},
        {Fault::MalformedBody, Call::RunQuery, "The cloud database sent an answer that is not valid JSON"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(faultName(row.fault));
        // The fault applies to the next call of this kind and is then used up, which is why the
        // plain read at the end of the row must succeed.
        fake->failNext(row.call, row.fault);
        try {
            if (row.call == Call::Get)
                await(store->get(u"things/a"_s));
            else
                await(store->get(Query(u"things"_s)));
            ADD_FAILURE() << "the read succeeded";
        } catch (const ravelin::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(row.says))) << e.what();
        }
        // The number was seeded as an int and is expected back as a 64-bit integer, so the
        // comparison uses 1LL.
        EXPECT_TRUE(identical(await(store->get(u"things/a"_s)).data.value(u"n"_s), 1LL)) << "the next read works";
    }
}

TEST_F(CloudStore, CommitFaultsLoseNoQueuedWriteAndKeepTheirOrder)
{
    const struct {
        Fault fault;
        const char* problem;
    } rows[] = {
        {Fault::Status500, "HTTP 500"},
        {Fault::Status503, "HTTP 503"},
        {Fault::Status429, "is busy (HTTP 429)"},
        {Fault::Timeout, "did not respond within 1 second"},
        {Fault::MalformedBody, "not valid JSON"},
        {Fault::AppliedReplyLost, "could not be reached"},
    };
    int i = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(faultName(row.fault));
        const QString path = u"orders/o%1"_s.arg(++i);
        auto mine = record(*store, path);
        // Waits for the first snapshot, which shows the document as absent, before anything is
        // written. The check further down therefore starts at index 1: from there on the document
        // must exist in each snapshot.
        ASSERT_TRUE(mine->waitForCount(1));
        fake->failNext(Call::Commit, row.fault);

        // Callers that do not wait, and one that does.
        store->set(path, {{u"n"_s, 1}});
        // The writes build on one another, so their order shows in the result: n goes 1, 2, then
        // 4, with note added between. An update sent ahead of the set would find no document. The
        // tasks dropped here must still be carried out.
        store->update(path, {{u"n"_s, 2}});
        store->merge(path, {{u"note"_s, u"x"_s}});
        QCoro::Task<> last = store->update(path, {{u"n"_s, 4}, {u"last"_s, true}});

        // The problem is visible while the first commit waits to be sent again, and must be
        // cleared once the queue has gone through. The read below has to happen in this gap,
        // before the last write is awaited.
        EXPECT_TRUE(processUntil([&] { return !store->writeProblem().isEmpty(); }, 5000));
        EXPECT_TRUE(store->writeProblem().contains(QString::fromUtf8(row.problem)))
            << store->writeProblem().toStdString();
        const DocumentSnapshot read = await(store->get(path));
        EXPECT_TRUE(read.metadata.hasPendingWrites) << "a read shows this device's waiting writes";
        EXPECT_TRUE(identical(read.data.value(u"n"_s), 4LL));

        // The queue keeps its order, so when the last write is done the three before it are done
        // too, and no pending write may remain.
        await(std::move(last));
        const QVariantMap expected{{u"n"_s, 4LL}, {u"note"_s, u"x"_s}, {u"last"_s, true}};
        EXPECT_TRUE(identical(QVariant(held(path).value_or(QVariantMap())), QVariant(expected)));
        EXPECT_TRUE(store->writeProblem().isEmpty());
        EXPECT_EQ(store->pendingWriteCount(), 0);
        // The listener never showed the writes taken back while they waited.
        for (size_t s = 1; s < mine->snapshots.size(); ++s)
            EXPECT_TRUE(mine->snapshots[s].exists) << "snapshot " << s;
        EXPECT_TRUE(identical(QVariant(mine->snapshots.back().data), QVariant(expected)));
    }
}

TEST_F(CloudStore, ALostAnswerNeverAppliesAnIncrementTwice)
{
    const QString day = u"stores/s1/posSettlements/2024-07-15"_s;
    const struct {
        Fault fault;
        // With the reply lost, the increment is sent once and the closing write once, making 2. In
        // the other rows the failed attempt, its repeat and the closing write make 3.
        int commitsSent; // the increment's attempts, then the write after it
    } rows[] = {
        {Fault::AppliedReplyLost, 2}, // applied: the receipt says so, nothing is sent again
        {Fault::Timeout, 3}, // not applied: sent again, once
        {Fault::Status500, 3},
        {Fault::MalformedBody, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(faultName(row.fault));
        // Sets the whole document anew, so each row starts from 1000 and an empty list. The
        // commits are counted after this, which keeps the seed's own commit out of the difference.
        seed(day, {{u"cardPence"_s, 1000}, {u"transactions"_s, QVariantList{}}});
        const qsizetype before = fake->received(Call::Commit).size();
        fake->failNext(Call::Commit, row.fault);

        QCoro::Task<> sale = store->merge(day,
            {{u"cardPence"_s, FieldValue::increment(qint64(550))},
                {u"transactions"_s, FieldValue::arrayUnion({QVariantMap{{u"id"_s, u"r1"_s}}})}});
        QCoro::Task<> after = store->merge(day, {{u"closed"_s, false}});
        await(std::move(sale));
        await(std::move(after));

        const QVariantMap data = held(day).value();
        // 1000 + 550 = 1550, whereas an increment applied twice would give 2100. The array alone
        // would not reveal a repeat, since a union adds an equal element once.
        EXPECT_TRUE(identical(data.value(u"cardPence"_s), 1550LL));
        EXPECT_TRUE(identical(data.value(u"transactions"_s), QVariantList{QVariantMap{{u"id"_s, u"r1"_s}}}));
        EXPECT_TRUE(identical(data.value(u"closed"_s), false));
        EXPECT_EQ(fake->received(Call::Commit).size() - before, row.commitsSent);
    }
}

TEST_F(CloudStore, ARefusedWriteIsTakenBackOutOfTheViewAndReported)
{
    seed(u"things/a"_s, {{u"a"_s, 0}});
    auto mine = record(*store, u"things/a"_s);
    ASSERT_TRUE(mine->waitForCount(1));

    // One half of the batch could succeed and the other cannot, as its document does not exist. A
    // batch is applied as a whole, so the set must be undone along with the failed update.
    WriteBatch batch;
    batch.set(u"things/a"_s, {{u"a"_s, 1}});
    batch.update(u"things/missing"_s, {{u"a"_s, 1}});
    try {
        await(store->commit(std::move(batch)));
        ADD_FAILURE() << "the batch was committed";
    } catch (const WritePreconditionError& e) {
        EXPECT_EQ(e.reason(), WritePreconditionError::Reason::NotFound);
        EXPECT_TRUE(e.message().contains(u"No document to update"_s)) << e.what();
    }
    // The three snapshots are the seeded 0, the waiting 1, and 0 again after the refusal.
    ASSERT_EQ(mine->snapshots.size(), 3u);
    EXPECT_TRUE(mine->snapshots[1].metadata.hasPendingWrites);
    EXPECT_TRUE(identical(mine->snapshots[1].data.value(u"a"_s), 1LL)) << "shown at once";
    EXPECT_FALSE(mine->snapshots[2].metadata.hasPendingWrites);
    EXPECT_TRUE(identical(mine->snapshots[2].data.value(u"a"_s), 0LL)) << "taken back when refused";
    EXPECT_TRUE(identical(held(u"things/a"_s)->value(u"a"_s), 0LL));

    await(store->update(u"things/a"_s, {{u"a"_s, 2}}));
    EXPECT_TRUE(identical(held(u"things/a"_s)->value(u"a"_s), 2LL)) << "the queue goes on after a refusal";
}

TEST_F(CloudStore, ListenersReadLessOftenWhileNothingChangesAndReportOnlyChanges)
{
    seed(u"config/main"_s, {{u"shopName"_s, u"Quenby"_s}});
    auto listener = record(*store, u"config/main"_s);
    const auto polls = [&] { return fake->received(Call::BatchGet); };
    // Six polls give five gaps, enough to see the pause grow and then stay at its longest.
    ASSERT_TRUE(processUntil([&] { return polls().size() >= 6; }, 6000));
    QList<qint64> gaps;
    for (qsizetype i = 1; i < polls().size(); ++i)
        gaps.append(polls()[i].atMs - polls()[i - 1].atMs);
    // 100, 200, 400, then the longest, 400 ms.
    EXPECT_GT(gaps[2], gaps[0] * 2) << gaps[0] << " " << gaps[2];
    for (const qint64 gap : gaps)
        EXPECT_LT(gap, 1000);

    // The change comes from a second store, so the listener can learn of it only by polling and
    // not from its own waiting writes.
    std::unique_ptr<FirestoreRestStore> other = open();
    await(other->merge(u"config/main"_s, {{u"shopName"_s, u"Kestrel"_s}}));
    ASSERT_TRUE(
        listener->waitUntil([](const DocumentSnapshot& s) { return s.data.value(u"shopName"_s) == u"Kestrel"_s; }));
    // The index seen is that of the first poll after those counted here. Its gap must be under 350
    // ms, below the longest pause of 400, which shows that the change has reset the interval.
    const qsizetype seen = polls().size();
    ASSERT_TRUE(processUntil([&] { return polls().size() >= seen + 1; }, 3000));
    EXPECT_LT(polls()[seen].atMs - polls()[seen - 1].atMs, 350) << "after a change the interval is short again";
    EXPECT_EQ(listener->snapshots.size(), 2u) << "polls that find nothing new raise nothing";
}
