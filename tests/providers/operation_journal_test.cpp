#include "providers/operation_journal.h"

#include "platform/box_store.h"
#include "platform/error.h"
#include "services/lost_answer_reads.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using test::await;
using Outcome = OperationStep::Outcome;

namespace {

QCoro::Task<bool> answered(bool found) { co_return found; }

OperationEntry anEntry(const QString& id, const QDateTime& at)
{
    OperationEntry entry;
    entry.kind = QStringLiteral("transfer");
    entry.id = id;
    entry.label = QStringLiteral("Move 2 bottles");
    entry.startedAt = at;
    entry.updatedAt = at;
    entry.inputs = QJsonObject{{"bottles", 2}};
    entry.setStep({QStringLiteral("move"), Outcome::unknown, at, QJsonObject{{"key", "k-1"}}});
    return entry;
}

class Journal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        boxes.init(home.path());
        await(boxes.open(OperationJournal::kBox));
    }
    std::unique_ptr<OperationJournal> journal()
    {
        return std::make_unique<OperationJournal>(boxes.box(OperationJournal::kBox), [this] { return now; });
    }

    QTemporaryDir home;
    platform::BoxStore boxes;
    QDateTime now = QDateTime(QDate(2025, 6, 2), QTime(10, 0), Qt::UTC);
};

TEST_F(Journal, AnOperationIsOnDiskAtEachStepAndEndsDoneOrGivenUpListedAsRecent)
{
    {
        const auto written = journal();
        await(written->write(anEntry("a", now)));
        OperationEntry b = anEntry("b", now.addSecs(1));
        await(written->write(b));
        await(written->finish(b));
        await(written->write(anEntry("c", now.addSecs(2))));
        await(written->giveUp("transfer", "c", "Ann", "the store deleted it"));
        await(written->write(anEntry("d", now.addSecs(3))));
        await(written->forget("transfer", "d"));
    }
    const auto read = journal();
    const QList<OperationEntry> entries = read->entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].id, "a");
    EXPECT_TRUE(entries[0].isOpen());
    EXPECT_EQ(entries[0].step("move").produced.value("key").toString(), "k-1");
    EXPECT_EQ(entries[0].step("move").unknownSince, now);
    EXPECT_EQ(entries[1].state, OperationEntry::State::done);
    EXPECT_EQ(entries[2].state, OperationEntry::State::givenUp);
    EXPECT_EQ(entries[2].givenUpBy, "Ann");
    EXPECT_EQ(entries[2].givenUpWhy, "the store deleted it");
    EXPECT_EQ(entries[2].endedAt, now);
    EXPECT_FALSE(read->find("transfer", "d")) << "forgotten";
    EXPECT_TRUE(read->setAside().isEmpty());

    // A week after they ended, ended operations are no longer listed; open ones stay.
    now = now.addDays(OperationJournal::kRecentDays).addSecs(1);
    const auto later = journal();
    ASSERT_EQ(later->entries().size(), 1);
    EXPECT_EQ(later->entries()[0].id, "a");
}

// Marks not waited for land in the order asked, under the next awaited write; inputs
// changed between writes are written again, not the text kept from before.
TEST_F(Journal, MarksLandInOrderBeforeTheNextWriteWithTheirInputsAsTheyStood)
{
    const auto written = journal();
    OperationEntry a = anEntry("a", now);
    written->note(a);
    a.setStep({QStringLiteral("move"), Outcome::done});
    written->note(a);
    a.inputs.insert(QStringLiteral("bottles"), 3);
    written->note(a);
    a.setStep({QStringLiteral("label"), Outcome::unknown, now});
    await(written->write(a));
    const OperationEntry onDisk =
        OperationEntry::fromBytes(boxes.box(OperationJournal::kBox).get(a.key()).toByteArray());
    EXPECT_EQ(onDisk.outcome("move"), Outcome::done);
    EXPECT_EQ(onDisk.outcome("label"), Outcome::unknown);
    EXPECT_EQ(onDisk.inputs, (QJsonObject{{"bottles", 3}}));

    OperationEntry b = anEntry("b", now);
    written->note(b);
    b.inputs = QJsonObject{{"bottles", 5}};
    await(written->finish(b));
    const auto read = journal();
    ASSERT_EQ(read->entries().size(), 2);
    EXPECT_EQ(read->entries()[0], onDisk);
    EXPECT_EQ(read->entries()[1].inputs, (QJsonObject{{"bottles", 5}}));
    EXPECT_EQ(read->entries()[1].state, OperationEntry::State::done);
}

TEST_F(Journal, AnEntryThatCannotBeReadIsSetAsideAndSaid)
{
    platform::Box box = boxes.box(OperationJournal::kBox);
    box.put("transfer:damaged", QByteArray("{\"kind\":\"transfer\",\"id\":"));
    box.put("transfer:elsewhere", anEntry("other", now).toBytes());
    {
        const auto read = journal();
        EXPECT_TRUE(read->entries().isEmpty());
        ASSERT_EQ(read->setAside().size(), 2);
        EXPECT_TRUE(read->setAside()[0].contains("cannot be read")) << read->setAside()[0].toStdString();
    }
    QStringList kept;
    for (const QString& key : box.keys())
        kept.append(key);
    EXPECT_EQ(kept.filter(".corrupt-").size(), 2) << kept.join(", ").toStdString();
}

TEST(OperationEntry, WhatItCannotReadFailsWithAReadableMessage)
{
    const QDateTime at(QDate(2025, 6, 2), QTime(10, 0), Qt::UTC);
    const QByteArray good = anEntry("a", at).toBytes();
    EXPECT_EQ(OperationEntry::fromBytes(good), anEntry("a", at));
    const auto with = [&](const QByteArray& from, const QByteArray& to) { return QByteArray(good).replace(from, to); };
    const std::pair<const char*, QByteArray> rows[] = {
        {"not JSON", "{\"kind\":"},
        {"no id", with("\"id\":\"a\"", "\"id\":\"\"")},
        {"an unknown outcome", with("\"outcome\":\"unknown\"", "\"outcome\":\"half\"")},
        {"an unknown state", with("\"state\":\"open\"", "\"state\":\"paused\"")},
        {"a start that is no time", with("\"startedAt\":\"2025-06-02T10:00:00.000Z\"", "\"startedAt\":\"today\"")},
        {"steps that are no list", with("\"steps\":[", "\"steps\":{\"x\":[")},
    };
    for (const auto& [name, bytes] : rows) {
        try {
            OperationEntry::fromBytes(bytes);
            ADD_FAILURE() << name << ": read";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith("The operation journal cannot be read: ")) << name << ": " << e.what();
        }
    }
}

// The reads after a lost answer: each after its pause, until one finds the step done;
// pauses already past since the step became unknown are not waited again.
TEST(LostAnswerReads, ReadsUpToThreeTimesWithGrowingPausesBeforeNotDone)
{
    using std::chrono::milliseconds;
    const LostAnswerPauses pauses{{milliseconds(40), milliseconds(80), milliseconds(160)}};
    const QDateTime now = QDateTime::currentDateTime();
    struct Row {
        const char* name;
        int foundOnRead; // 0: never
        std::optional<QDateTime> since;
        int reads;
        qint64 atLeastMs;
        bool done;
    };
    const Row rows[] = {
        {"found at the first read", 1, std::nullopt, 1, 40, true},
        {"found at the third read", 3, std::nullopt, 3, 280, true},
        {"never found: not done after the third", 0, std::nullopt, 3, 280, false},
        {"unknown since long ago: one read at once", 0, now.addSecs(-3600), 1, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int reads = 0;
        QElapsedTimer clock;
        clock.start();
        const bool done = await(readAfterLostAnswer(pauses, row.since, now, [&reads, &row] {
            ++reads;
            return answered(reads == row.foundOnRead);
        }));
        EXPECT_EQ(done, row.done);
        EXPECT_EQ(reads, row.reads);
        EXPECT_GE(clock.elapsed(), row.atLeastMs);
    }
}

} // namespace
