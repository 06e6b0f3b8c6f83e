/*
 * Exercises the live list reads against an embedded store in a temporary directory: which
 * documents a new snapshot decodes, and how one that cannot be decoded is reported. A test
 * registers a listener whose callback keeps the newest list and raises `snapshots`. It then
 * changes one document at a time and waits for that count before comparing, since the list arrives
 * by callback. Decodes are counted in a global that the record type raises and the fixture sets
 * back to zero.
 */
#include "platform/document_store/local_document_store.h"
#include "platform/error.h"
#include "repositories/record_reads.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

const QString kLiveListItems = QStringLiteral("stores/kestrel/items");

// Counts its decodes, so that a test sees which documents a snapshot decoded again.
int liveListDecodes = 0;

struct LiveListRecord {
    QString name;
    int count = 0;

    static LiveListRecord fromMap(const QVariantMap& map)
    {
        // Counted ahead of the check below, so a decode that throws is counted too.
        ++liveListDecodes;
        // A count held as text makes a document unreadable here. Without the check toInt would
        // turn "two" into 0 and the record would pass.
        if (map.value("count").typeId() == QMetaType::QString)
            throw Error(QStringLiteral("count is not a number"));
        return {map.value("name").toString(), map.value("count").toInt()};
    }
};

struct LiveRecordLists : ::testing::Test {
    QTemporaryDir dir;
    platform::LocalDocumentStore store{dir.filePath("store.sqlite")};
    int snapshots = 0;

    void SetUp() override { liveListDecodes = 0; }
    void put(const QString& id, const QVariantMap& fields) { await(store.set(kLiveListItems + "/" + id, fields)); }
    // A timeout fails the test, but ASSERT_TRUE returns from this helper only, so the test's own
    // body runs on.
    void settleAt(int wanted) { ASSERT_TRUE(processUntil([&] { return snapshots >= wanted; })); }
};

// Writes each record as name=count in list order, so one comparison covers order, content and
// length.
QStringList namesOf(const QList<LiveListRecord>& records)
{
    QStringList names;
    for (const LiveListRecord& record : records)
        names << record.name + "=" + QString::number(record.count);
    return names;
}

} // namespace

TEST_F(LiveRecordLists, OnlyTheDocumentsThatChangedAreDecodedAgain)
{
    put("a", {{"name", "a"}, {"count", 1}});
    put("b", {{"name", "b"}, {"count", 2}});
    put("c", {{"name", "c"}, {"count", 3}});
    QList<LiveListRecord> latest;
    platform::ListenerRegistration registration = repository::listenAll<LiveListRecord>(
        store, platform::Query(kLiveListItems).orderBy("name"),
        [&](QList<LiveListRecord> records) {
            latest = std::move(records);
            ++snapshots;
        },
        [](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    settleAt(1);
    EXPECT_EQ(namesOf(latest), QStringList({"a=1", "b=2", "c=3"}));
    EXPECT_EQ(liveListDecodes, 3);

    struct Step {
        const char* what;
        std::function<void()> change;
        QStringList shown;
        int decodes;
    };
    // The steps share one store and one listener, so each starts from what the step before left
    // and their order matters. The third decodes again although the content is the same, because
    // the document had left the list in between.
    const std::vector<Step> steps{
        {"one changed", [&] { put("b", {{"name", "b"}, {"count", 20}}); }, {"a=1", "b=20", "c=3"}, 1},
        {"one removed", [&] { await(store.remove(kLiveListItems + "/a")); }, {"b=20", "c=3"}, 0},
        {"the removed one back as it was", [&] { put("a", {{"name", "a"}, {"count", 1}}); }, {"a=1", "b=20", "c=3"}, 1},
        {"one renamed, moving in the order", [&] { put("a", {{"name", "d"}, {"count", 1}}); }, {"b=20", "c=3", "d=1"}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        liveListDecodes = 0;
        // Read before the change, so that the wait asks for a snapshot beyond those already
        // counted.
        const int before = snapshots;
        step.change();
        settleAt(before + 1);
        EXPECT_EQ(namesOf(latest), step.shown);
        EXPECT_EQ(liveListDecodes, step.decodes);
    }
}

TEST_F(LiveRecordLists, AnUnreadableDocumentIsLeftOutUntilItCanBeReadAgain)
{
    put("a", {{"name", "a"}, {"count", 1}});
    put("b", {{"name", "b"}, {"count", 2}});
    repository::ReadableList<LiveListRecord> latest;
    platform::ListenerRegistration registration = repository::listenReadable<LiveListRecord>(
        store, platform::Query(kLiveListItems).orderBy("name"),
        [&](repository::ReadableList<LiveListRecord> list) {
            latest = std::move(list);
            ++snapshots;
        },
        [](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    settleAt(1);

    // The text count makes fromMap throw for b, while a stays readable.
    put("b", {{"name", "b"}, {"count", "two"}});
    settleAt(2);
    EXPECT_EQ(namesOf(latest.records), QStringList({"a=1"}));
    ASSERT_EQ(latest.unreadable.size(), 1);
    EXPECT_EQ(latest.unreadable[0].id, "b");
    EXPECT_TRUE(latest.unreadable[0].changed);

    // Another document changing: b is tried again (it is not held) and reported unchanged.
    put("a", {{"name", "a"}, {"count", 5}});
    settleAt(3);
    ASSERT_EQ(latest.unreadable.size(), 1);
    EXPECT_FALSE(latest.unreadable[0].changed);

    put("b", {{"name", "b"}, {"count", 2}});
    settleAt(4);
    EXPECT_EQ(namesOf(latest.records), QStringList({"a=5", "b=2"}));
    EXPECT_TRUE(latest.unreadable.isEmpty());
}
