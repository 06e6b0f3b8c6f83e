#include "platform/box_read_ahead.h"
#include "platform/box_store.h"
#include "support/busy_pool.h"
#include "support/wait.h"

#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace ravelin::platform;
using ravelin::test::await;
using ravelin::test::BusyPool;

namespace {

using Visit = std::function<void(QUtf8StringView key, std::optional<QByteArrayView> bytes)>;

class BoxReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        store.init(home.path());
        await(store.open(QStringLiteral("supplier_catalogue")));
        box.emplace(store.box(QStringLiteral("supplier_catalogue")));
    }

    // Every entry as a visit sees it.
    static Visit noting(QStringList& seen)
    {
        return [&seen](QUtf8StringView key, std::optional<QByteArrayView> bytes) {
            seen.append(key.toString() + u'=' + (bytes ? QString::fromUtf8(*bytes) : QStringLiteral("none")));
        };
    }

    // The visits of both readings, run with a free pool (on another thread) and with a
    // busy one (on this thread).
    void expectSameVisits(const QString& prefix)
    {
        QStringList plain;
        box->forEachBytes(prefix, noting(plain));
        for (const bool busy : {false, true}) {
            std::optional<BusyPool> pool;
            if (busy)
                pool.emplace();
            QStringList ahead;
            QSet<QThread*> threads;
            const Visit note = noting(ahead);
            forEachBytesReadingAhead(*box, prefix, [&](QUtf8StringView key, std::optional<QByteArrayView> bytes) {
                threads.insert(QThread::currentThread());
                note(key, bytes);
            });
            EXPECT_EQ(ahead, plain) << (busy ? "with every thread of the pool busy" : "with a thread free");
            if (!plain.isEmpty()) {
                EXPECT_EQ(threads.contains(QThread::currentThread()), busy) << "busy pool: " << busy;
            }
        }
    }

    QTemporaryDir home;
    BoxStore store;
    std::optional<Box> box;
};

TEST_F(BoxReadAheadTest, VisitsWhatAPrefixedVisitDoesInItsOrder)
{
    box->put(QStringLiteral("row/b"), QByteArray("2"));
    box->put(QStringLiteral("other"), QByteArray("x"));
    box->put(QStringLiteral("row/é🥃"), QByteArray("3"));
    box->put(QStringLiteral("row/a"), QStringLiteral("text"));
    box->put(QStringLiteral("row/empty"), QByteArray());
    box->put(QStringLiteral("row0"), QByteArray("past the prefix"));
    expectSameVisits(QStringLiteral("row/"));
    expectSameVisits(QStringLiteral("none/"));

    // Far more entries than the blocks going round between the threads hold at once.
    BoxBatch batch;
    for (int i = 0; i < 4'000; ++i)
        batch.put(QStringLiteral("row/%1").arg(i, 4, 10, QLatin1Char('0')), QByteArray(300 + i % 7, char('a' + i % 26)));
    box->apply(batch);
    expectSameVisits(QStringLiteral("row/"));
}

TEST_F(BoxReadAheadTest, AFailingVisitEndsTheReadingAndReachesTheCaller)
{
    BoxBatch batch;
    for (int i = 0; i < 4'000; ++i)
        batch.put(QStringLiteral("row/%1").arg(i, 4, 10, QLatin1Char('0')), QByteArray(300, 'r'));
    box->apply(batch);
    for (const bool busy : {false, true}) {
        std::optional<BusyPool> pool;
        if (busy)
            pool.emplace();
        QStringList seen;
        try {
            forEachBytesReadingAhead(*box, QStringLiteral("row/"), [&](QUtf8StringView key, std::optional<QByteArrayView>) {
                if (key == QUtf8StringView("row/1500"))
                    throw BoxError(QStringLiteral("row 1500 is unreadable"));
                seen.append(key.toString());
            });
            ADD_FAILURE() << "the failure was not passed on";
        } catch (const BoxError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("row 1500 is unreadable"));
        }
        EXPECT_EQ(seen.size(), 1'500) << "busy pool: " << busy;
        EXPECT_EQ(seen.last(), QStringLiteral("row/1499"));
        // The box is free for its next call.
        EXPECT_EQ(box->get(QStringLiteral("row/3999")), QVariant(QByteArray(300, 'r')));
    }
}

} // namespace
