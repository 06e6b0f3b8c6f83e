#include "platform/document_store/local_document_store.h"
#include "platform/error.h"
#include "repositories/pooled_list_reads.h"
#include "support/wait.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

const QString kItems = QStringLiteral("stores/kestrel/items");

// A stored item by its name; one named "bad" cannot be read.
struct Item {
    QString name;

    static Item fromMap(const QVariantMap& data)
    {
        const QString name = data.value("name").toString();
        if (name == "bad")
            throw Error(QStringLiteral("The item bad cannot be read."));
        return {name};
    }
};

// A pooled list of item names, by name, beside a plain listener of the same query,
// which is told each snapshot just after the pooled one (listeners are told in the
// order they came).
struct PooledListReads : ::testing::Test {
    QTemporaryDir dir;
    platform::LocalDocumentStore store{dir.filePath("store.sqlite")};
    QList<QStringList> delivered;
    QStringList failures;
    int snapshots = 0;
    platform::ListenerRegistration plain;

    platform::ListenerRegistration listen(std::function<void(const QStringList&)> whileArranging)
    {
        auto arrange = [whileArranging = std::move(whileArranging)](QList<Item> items) {
            std::ranges::sort(items, {}, &Item::name);
            whileArranging(namesOf(items));
            return items;
        };
        auto registration = repository::listenPooled<Item>(
            store, platform::Query(kItems), arrange, [this](QList<Item> items) { delivered << namesOf(items); },
            [this](const QString& message) { failures << message; });
        plain = store.listen(platform::Query(kItems), [this](const platform::QuerySnapshot&) { ++snapshots; }, {});
        return registration;
    }
    void put(const QString& id, const QString& name)
    {
        const int before = snapshots;
        await(store.set(kItems + "/" + id, {{"name", name}}));
        EXPECT_TRUE(processUntil([&] { return snapshots > before; }));
    }
    // Until every read has ended and what it handed back was taken.
    static void settle()
    {
        EXPECT_TRUE(processUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
        QCoreApplication::processEvents();
    }
    static QStringList namesOf(const QList<Item>& items)
    {
        QStringList names;
        for (const Item& item : items)
            names << item.name;
        return names;
    }
};

TEST_F(PooledListReads, AListStillBeingReadWhenALaterSnapshotComesIsDropped)
{
    QSemaphore firstMayEnd;
    std::atomic<int> reads = 0;
    const platform::ListenerRegistration pooled = listen([&](const QStringList&) {
        if (reads++ == 0)
            firstMayEnd.acquire();
    });
    ASSERT_TRUE(processUntil([&] { return snapshots == 1; }));
    put("1", "kestrel");
    firstMayEnd.release();
    ASSERT_TRUE(processUntil([&] { return reads == 2 && !delivered.isEmpty(); }));
    settle();
    EXPECT_EQ(delivered, QList<QStringList>{{"kestrel"}}) << "the empty first list came after the later one";

    put("2", "heron");
    ASSERT_TRUE(processUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered.last(), (QStringList{"heron", "kestrel"}));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(PooledListReads, AnUnreadableDocumentIsAnErrorTheListenerGoesOnAndNothingComesOnceRemoved)
{
    QSemaphore lastMayEnd;
    platform::ListenerRegistration pooled = listen([&lastMayEnd](const QStringList& names) {
        if (names.contains("last"))
            lastMayEnd.acquire();
    });
    ASSERT_TRUE(processUntil([&] { return delivered.size() == 1; }));
    put("1", "bad");
    ASSERT_TRUE(processUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList{"The item bad cannot be read."});

    put("1", "kestrel");
    ASSERT_TRUE(processUntil([&] { return delivered.size() == 2; }));
    EXPECT_EQ(delivered.last(), QStringList{"kestrel"});

    // Removed while the new snapshot is being read: its list never comes.
    put("2", "last");
    pooled.remove();
    lastMayEnd.release();
    settle();
    EXPECT_EQ(delivered.size(), 2);
    EXPECT_EQ(failures.size(), 1);
}

} // namespace
