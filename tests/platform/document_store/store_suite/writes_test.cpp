/*
 * Checks what writes do to stored documents: the result of each operation, the order and time in
 * which writes take effect, and that a batch with one bad or failed write changes nothing. The
 * table from writeRows() brings one document to a known state, commits a batch and compares what
 * is read back. Later tests open a second instance on the same data to count interleaved
 * increments and to let two writers race for one update time. Refusals arrive as exceptions, and
 * several tests put a valid write in the same batch to see that it was left out.
 */
#include "platform/document_store/field_value.h"
#include "platform/document_store/store_suite/store_suite.h"

#include <QDate>
#include <QDateTime>
#include <QPointF>

#include <limits>

using namespace ravelin::platform;
using namespace ravelin::test;
using namespace Qt::StringLiterals;

namespace {

const QString kDoc = u"things/t1"_s;
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// One case: the document before, the batch to commit and the document after. nullopt stands for no
// document, which differs from an empty map. A number written as int is expected as qint64, since
// identical() also compares types.
struct WriteRow {
    const char* name;
    std::optional<QVariantMap> before;
    std::function<void(WriteBatch&)> write;
    std::optional<QVariantMap> after;
};

// The rows set the operations apart by what they leave alone. A set keeps nothing, and a merge
// goes down into nested maps. mergeFields takes just the paths in its mask: with the mask roles,
// the 9 given for other is ignored and other stays 1. An update reads a dotted key as a path but
// replaces a map value whole, so on m = {x: 1, y: 2} writing 5 to m.x keeps y, while writing {x:
// 5} to m drops it.
std::vector<WriteRow> writeRows()
{
    using FV = QVariantMap;
    using L = QVariantList;
    // Captured by value below, because the rows' functions run after this local variable is gone.
    const QVariant del = FieldValue::deleteField();
    // Increments work on the stored value: 5 and -2 give 3, 5 and 0.5 give the double 5.5, and
    // kMax - 1 with 5 stops at kMax instead of overflowing. Where the field is absent or holds
    // text, the operand itself is the result. In a set the old value no longer counts, so a stored
    // 5 with increment 1 gives 1.
    return {
        {"set replaces the whole document", FV{{u"a"_s, 1}, {u"b"_s, FV{{u"c"_s, 2}}}},
         [](WriteBatch& b) { b.set(kDoc, {{u"b"_s, FV{{u"d"_s, 3}}}}); }, FV{{u"b"_s, FV{{u"d"_s, 3LL}}}}},
        {"set creates", std::nullopt, [](WriteBatch& b) { b.set(kDoc, {{u"a"_s, 1}}); }, FV{{u"a"_s, 1LL}}},
        {"create makes a new document", std::nullopt, [](WriteBatch& b) { b.create(kDoc, {{u"a"_s, 1}}); },
         FV{{u"a"_s, 1LL}}},
        {"merge merges nested maps key by key",
         FV{{u"a"_s, 1}, {u"m"_s, FV{{u"x"_s, 1}, {u"y"_s, FV{{u"p"_s, 1}}}}}},
         [](WriteBatch& b) { b.merge(kDoc, {{u"m"_s, FV{{u"y"_s, FV{{u"q"_s, 2}}}, {u"z"_s, 3}}}}); },
         FV{{u"a"_s, 1LL}, {u"m"_s, FV{{u"x"_s, 1LL}, {u"y"_s, FV{{u"p"_s, 1LL}, {u"q"_s, 2LL}}}, {u"z"_s, 3LL}}}}},
        {"merge turns a value into a map", FV{{u"m"_s, 5}},
         [](WriteBatch& b) { b.merge(kDoc, {{u"m"_s, FV{{u"x"_s, 1}}}}); }, FV{{u"m"_s, FV{{u"x"_s, 1LL}}}}},
        {"merge replaces a list whole", FV{{u"l"_s, L{1, 2}}}, [](WriteBatch& b) { b.merge(kDoc, {{u"l"_s, L{3}}}); },
         FV{{u"l"_s, L{3LL}}}},
        {"merge creates the document", std::nullopt, [](WriteBatch& b) { b.merge(kDoc, {{u"a"_s, 1}}); },
         FV{{u"a"_s, 1LL}}},
        {"merge keeps an explicit null", FV{{u"a"_s, 1}},
         [](WriteBatch& b) { b.merge(kDoc, {{u"a"_s, FieldValue::null()}}); }, FV{{u"a"_s, FieldValue::null()}}},
        {"merge fields replaces the named field whole",
         FV{{u"roles"_s, FV{{u"a"_s, 1}, {u"b"_s, 2}}}, {u"keep"_s, 1}, {u"other"_s, 1}},
         [](WriteBatch& b) { b.mergeFields(kDoc, {{u"roles"_s, FV{{u"a"_s, 5}}}, {u"other"_s, 9}}, {u"roles"_s}); },
         FV{{u"roles"_s, FV{{u"a"_s, 5LL}}}, {u"keep"_s, 1LL}, {u"other"_s, 1LL}}},
        {"merge fields with a nested path", FV{{u"m"_s, FV{{u"x"_s, 1}, {u"y"_s, 2}}}},
         [](WriteBatch& b) { b.mergeFields(kDoc, {{u"m"_s, FV{{u"x"_s, 5}, {u"y"_s, 7}}}}, {u"m.x"_s}); },
         FV{{u"m"_s, FV{{u"x"_s, 5LL}, {u"y"_s, 2LL}}}}},
        {"update of dotted paths makes the maps on the way", FV{{u"a"_s, 1}},
         [](WriteBatch& b) { b.update(kDoc, {{u"p.q.r"_s, 2}}); },
         FV{{u"a"_s, 1LL}, {u"p"_s, FV{{u"q"_s, FV{{u"r"_s, 2LL}}}}}}},
        {"update replaces a map value whole", FV{{u"m"_s, FV{{u"x"_s, 1}, {u"y"_s, 2}}}},
         [](WriteBatch& b) { b.update(kDoc, {{u"m"_s, FV{{u"x"_s, 5}}}}); }, FV{{u"m"_s, FV{{u"x"_s, 5LL}}}}},
        {"update of a nested path keeps its siblings", FV{{u"m"_s, FV{{u"x"_s, 1}, {u"y"_s, 2}}}},
         [](WriteBatch& b) { b.update(kDoc, {{u"m.x"_s, 5}}); }, FV{{u"m"_s, FV{{u"x"_s, 5LL}, {u"y"_s, 2LL}}}}},
        {"delete field in an update", FV{{u"a"_s, 1}, {u"m"_s, FV{{u"x"_s, 1}, {u"y"_s, 2}}}},
         [del](WriteBatch& b) { b.update(kDoc, {{u"a"_s, del}, {u"m.x"_s, del}, {u"absent"_s, del}}); },
         FV{{u"m"_s, FV{{u"y"_s, 2LL}}}}},
        {"delete field in a merge", FV{{u"a"_s, 1}, {u"m"_s, FV{{u"x"_s, 1}, {u"y"_s, 2}}}},
         [del](WriteBatch& b) { b.merge(kDoc, {{u"m"_s, FV{{u"x"_s, del}}}}); },
         FV{{u"a"_s, 1LL}, {u"m"_s, FV{{u"y"_s, 2LL}}}}},
        {"delete field in merge fields", FV{{u"a"_s, 1}, {u"b"_s, 2}},
         [del](WriteBatch& b) { b.mergeFields(kDoc, {{u"a"_s, del}, {u"b"_s, del}}, {u"a"_s}); }, FV{{u"b"_s, 2LL}}},
        {"integer increment stays an integer", FV{{u"n"_s, 5}},
         [](WriteBatch& b) { b.update(kDoc, {{u"n"_s, FieldValue::increment(qint64(-2))}}); }, FV{{u"n"_s, 3LL}}},
        {"a double increment gives a double", FV{{u"n"_s, 5}},
         [](WriteBatch& b) { b.update(kDoc, {{u"n"_s, FieldValue::increment(0.5)}}); }, FV{{u"n"_s, 5.5}}},
        {"increment of a double gives a double", FV{{u"n"_s, 2.0}},
         [](WriteBatch& b) { b.update(kDoc, {{u"n"_s, FieldValue::increment(qint64(1))}}); }, FV{{u"n"_s, 3.0}}},
        {"increment of a missing field is the operand", FV{{u"a"_s, 1}},
         [](WriteBatch& b) { b.merge(kDoc, {{u"n"_s, FieldValue::increment(qint64(3))}}); },
         FV{{u"a"_s, 1LL}, {u"n"_s, 3LL}}},
        {"increment creates the document in a merge", std::nullopt,
         [](WriteBatch& b) { b.merge(kDoc, {{u"c"_s, FV{{u"n"_s, FieldValue::increment(qint64(3))}}}}); },
         FV{{u"c"_s, FV{{u"n"_s, 3LL}}}}},
        {"increment of text is the operand", FV{{u"n"_s, u"x"_s}},
         [](WriteBatch& b) { b.update(kDoc, {{u"n"_s, FieldValue::increment(2.5)}}); }, FV{{u"n"_s, 2.5}}},
        {"integer increment saturates", FV{{u"n"_s, kMax - 1}},
         [](WriteBatch& b) { b.update(kDoc, {{u"n"_s, FieldValue::increment(qint64(5))}}); }, FV{{u"n"_s, kMax}}},
        {"increment in a set counts from nothing", FV{{u"n"_s, 5}},
         [](WriteBatch& b) { b.set(kDoc, {{u"n"_s, FieldValue::increment(qint64(1))}}); }, FV{{u"n"_s, 1LL}}},
        {"array union adds what is missing, by value", FV{{u"l"_s, L{1, u"a"_s}}},
         [](WriteBatch& b) { b.update(kDoc, {{u"l"_s, FieldValue::arrayUnion({1.0, u"b"_s, u"b"_s, 2})}}); },
         FV{{u"l"_s, L{1LL, u"a"_s, u"b"_s, 2LL}}}},
        {"array union of maps", FV{{u"t"_s, L{FV{{u"id"_s, u"a"_s}}}}},
         [](WriteBatch& b) {
             b.merge(kDoc, {{u"t"_s, FieldValue::arrayUnion({FV{{u"id"_s, u"a"_s}}, FV{{u"id"_s, u"b"_s}}})}});
         },
         FV{{u"t"_s, L{FV{{u"id"_s, u"a"_s}}, FV{{u"id"_s, u"b"_s}}}}}},
        {"array union on a missing field", FV{},
         [](WriteBatch& b) { b.merge(kDoc, {{u"l"_s, FieldValue::arrayUnion({u"a"_s, u"a"_s})}}); },
         FV{{u"l"_s, L{u"a"_s}}}},
        {"array union on a value that is not a list", FV{{u"l"_s, 5}},
         [](WriteBatch& b) { b.update(kDoc, {{u"l"_s, FieldValue::arrayUnion({1})}}); }, FV{{u"l"_s, L{1LL}}}},
        {"array remove takes out every equal element",
         FV{{u"l"_s, L{1, 2, 1.0, u"1"_s, FV{{u"k"_s, 1}}, FieldValue::null()}}},
         [](WriteBatch& b) {
             // Numbers are equal by value across types: 1 takes out both 1 and 1.0, and {k: 1.0}
             // takes out {k: 1}. The text "1" is not a number and stays, next to 2.
             b.update(kDoc, {{u"l"_s, FieldValue::arrayRemove({1, FV{{u"k"_s, 1.0}}, FieldValue::null()})}});
         },
         FV{{u"l"_s, L{2LL, u"1"_s}}}},
        {"array remove on a missing field", FV{},
         [](WriteBatch& b) { b.merge(kDoc, {{u"l"_s, FieldValue::arrayRemove({1})}}); }, FV{{u"l"_s, L{}}}},
        {"delete removes the document", FV{{u"a"_s, 1}}, [](WriteBatch& b) { b.remove(kDoc); }, std::nullopt},
        {"delete of a missing document", std::nullopt, [](WriteBatch& b) { b.remove(kDoc); }, std::nullopt},
        {"writes to one document apply in order", std::nullopt,
         [](WriteBatch& b) {
             // Each write sees the result of those before it in the batch. The update needs an
             // existing document and finds the one just set; the merge then raises b from 2 to 3.
             b.set(kDoc, {{u"a"_s, 1}});
             b.update(kDoc, {{u"b"_s, 2}});
             b.merge(kDoc, {{u"c"_s, FV{{u"d"_s, 3}}}, {u"b"_s, FieldValue::increment(qint64(1))}});
         },
         FV{{u"a"_s, 1LL}, {u"b"_s, 3LL}, {u"c"_s, FV{{u"d"_s, 3LL}}}}},
        {"transforms of one merge apply together", FV{{u"n"_s, 1}, {u"t"_s, L{u"x"_s}}},
         [](WriteBatch& b) {
             b.merge(kDoc, {{u"n"_s, FieldValue::increment(qint64(1))}, {u"t"_s, FieldValue::arrayUnion({u"y"_s})}});
         },
         FV{{u"n"_s, 2LL}, {u"t"_s, L{u"x"_s, u"y"_s}}}},
    };
}

} // namespace

TEST_P(DocumentStoreSuite, WritesApplyAsTheCloudDoes)
{
    for (const WriteRow& row : writeRows()) {
        SCOPED_TRACE(row.name);
        // The document still holds the result of the row before, so each row first forces its own
        // state. set replaces everything and remove is accepted on a missing document, so neither
        // depends on what was left.
        commit([&](WriteBatch& b) {
            if (row.before)
                b.set(kDoc, *row.before);
            else
                b.remove(kDoc);
        });
        commit(row.write);
        const std::optional<QVariantMap> after = read(kDoc);
        ASSERT_EQ(after.has_value(), row.after.has_value());
        if (after) {
            EXPECT_TRUE(identical(QVariant(*after), QVariant(*row.after)));
        }
    }
}

TEST_P(DocumentStoreSuite, ServerTimestampBecomesTheCommitTime)
{
    // The window is two seconds wider at each end, so a store whose clock runs slightly apart from
    // this process's still passes.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
    commit([](WriteBatch& b) {
        b.set(kDoc, {{u"at"_s, FieldValue::serverTimestamp()},
                     {u"request"_s, QVariantMap{{u"requestedAt"_s, FieldValue::serverTimestamp()}}}});
    });
    // The dotted path adds fulfilledAt beside requestedAt; an update giving request as a map would
    // replace it and lose the earlier time.
    commit([](WriteBatch& b) { b.update(kDoc, {{u"request.fulfilledAt"_s, FieldValue::serverTimestamp()}}); });
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(2);
    const QVariantMap data = *read(kDoc);
    const QVariantMap request = data.value(u"request"_s).toMap();
    for (const QVariant& v : {data.value(u"at"_s), request.value(u"requestedAt"_s), request.value(u"fulfilledAt"_s)}) {
        ASSERT_EQ(v.typeId(), QMetaType::QDateTime);
        EXPECT_GE(v.toDateTime(), before);
        EXPECT_LE(v.toDateTime(), after);
    }
    EXPECT_EQ(data.value(u"at"_s), request.value(u"requestedAt"_s)) << "one commit has one time";
}

TEST_P(DocumentStoreSuite, WritesLandInTheOrderTheyWereIssued)
{
    // These results are not waited for, so the writes are issued back to back. n must end at 5,
    // the last value issued, and the awaited update must find the document and keep n beside last.
    for (int i = 1; i <= 5; ++i)
        store().set(kDoc, {{u"n"_s, i}});
    await(store().update(kDoc, {{u"last"_s, true}}));
    EXPECT_TRUE(identical(QVariant(*read(kDoc)), QVariant(QVariantMap{{u"n"_s, 5LL}, {u"last"_s, true}})));
}

TEST_P(DocumentStoreSuite, IncrementsFromSeveralInstancesAllCount)
{
    std::unique_ptr<DocumentStore> other = openAnother();
    for (int i = 0; i < 5; ++i) {
        // Neither instance waits for the other, so an increment worked out from a stale read would
        // lose counts. Five times 1 and five times 2 must give 15.
        store().merge(kDoc, {{u"n"_s, FieldValue::increment(qint64(1))}});
        other->merge(kDoc, {{u"n"_s, FieldValue::increment(qint64(2))}});
    }
    // Adding 0 leaves the count alone and serves as a wait: an instance's writes land in the order
    // issued, so once this one is through, its earlier increments are too.
    await(store().merge(kDoc, {{u"n"_s, FieldValue::increment(qint64(0))}}));
    await(other->merge(kDoc, {{u"n"_s, FieldValue::increment(qint64(0))}}));
    EXPECT_TRUE(identical(read(kDoc)->value(u"n"_s), 15LL));
}

TEST_P(DocumentStoreSuite, AFailedWriteLeavesTheWholeBatchUnwritten)
{
    struct Row {
        const char* name;
        std::function<void(WriteBatch&)> write;
        WritePreconditionError::Reason reason;
    };
    // The failing write comes last in each batch. Those before it are valid, so a store that
    // applied them one at a time would leave things/new behind, change things/existing or remove
    // things/other.
    const std::vector<Row> rows{
        {"update of a missing document",
         [](WriteBatch& b) {
             b.set(u"things/new"_s, {{u"a"_s, 1}});
             b.update(u"things/existing"_s, {{u"a"_s, 2}});
             b.update(u"things/missing"_s, {{u"a"_s, 1}});
         },
         WritePreconditionError::Reason::NotFound},
        {"create of an existing document",
         [](WriteBatch& b) {
             b.set(u"things/new"_s, {{u"a"_s, 1}});
             b.remove(u"things/other"_s);
             b.create(u"things/existing"_s, {{u"a"_s, 2}});
         },
         WritePreconditionError::Reason::AlreadyExists},
    };
    // Written once for both rows: as a failed batch changes nothing, the same checks hold after
    // each row without a reset.
    commit([](WriteBatch& b) {
        b.set(u"things/existing"_s, {{u"a"_s, 0}});
        b.set(u"things/other"_s, {{u"a"_s, 0}});
    });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            commit(row.write);
            ADD_FAILURE() << "the batch was committed";
        } catch (const WritePreconditionError& e) {
            EXPECT_EQ(e.reason(), row.reason);
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_FALSE(read(u"things/new"_s).has_value());
        EXPECT_TRUE(identical(read(u"things/existing"_s)->value(u"a"_s), 0LL));
        EXPECT_TRUE(read(u"things/other"_s).has_value());
        EXPECT_FALSE(read(u"things/missing"_s).has_value());
    }
}

namespace {

// Whether the commit went through or failed a required update time.
bool committedOrChanged(QCoro::Task<> task)
{
    // Other exception types pass through to the caller. A precondition that failed for a reason
    // other than Changed marks the test as failed but still returns false.
    try {
        await(std::move(task));
        return true;
    } catch (const WritePreconditionError& e) {
        EXPECT_EQ(e.reason(), WritePreconditionError::Reason::Changed) << e.what();
        return false;
    }
}

} // namespace

TEST_P(DocumentStoreSuite, AWriteRequiringAnUpdateTimeFailsOnceTheDocumentChanged)
{
    commit([](WriteBatch& b) { b.set(kDoc, {{u"n"_s, 1}}); });
    const DocumentSnapshot first = await(store().get(kDoc));
    // Update times are compared for equality, not order. One is filled for an existing document,
    // empty for a missing one, and the same whether the document came from get() or from a query.
    ASSERT_FALSE(first.updateTime.isEmpty());
    EXPECT_TRUE(await(store().get(u"things/missing"_s)).updateTime.isEmpty());
    ASSERT_EQ(await(store().get(Query(u"things"_s))).documents.value(0).updateTime, first.updateTime);

    // Unchanged since the read: the write goes through and moves the update time on.
    commit([&](WriteBatch& b) { b.update(kDoc, {{u"n"_s, 2}}).requireUpdateTime(first.updateTime); });
    const DocumentSnapshot second = await(store().get(kDoc));
    EXPECT_NE(second.updateTime, first.updateTime);

    // Changed since: the whole batch fails, whoever made the change and whatever the write.
    std::unique_ptr<DocumentStore> other = openAnother();
    // All three carry the time of the first read, which the update above made stale. They are
    // committed through the other instance although the change came from store(), so the
    // requirement has to hold across instances.
    const std::vector<std::function<void(WriteBatch&)>> stale{
        [&](WriteBatch& b) { b.set(kDoc, {{u"n"_s, 3}}).requireUpdateTime(first.updateTime); },
        [&](WriteBatch& b) { b.merge(kDoc, {{u"m"_s, 3}}).requireUpdateTime(first.updateTime); },
        [&](WriteBatch& b) { b.remove(kDoc).requireUpdateTime(first.updateTime); },
    };
    for (const auto& write : stale) {
        WriteBatch batch;
        batch.set(u"things/also"_s, {{u"a"_s, 1}});
        write(batch);
        EXPECT_FALSE(committedOrChanged(other->commit(batch)));
        EXPECT_FALSE(read(u"things/also"_s).has_value());
    }
    // The unchanged n = 2 rules out all three: the set would give 3, the merge would add m and the
    // remove would leave no document.
    ASSERT_TRUE(read(kDoc).has_value());
    EXPECT_TRUE(identical(QVariant(*read(kDoc)), QVariant(QVariantMap{{u"n"_s, 2LL}})));

    // A document removed and written anew since the read is not the one that was read.
    commit([](WriteBatch& b) { b.remove(kDoc); });
    // The data is again n = 2, as at the second read, so a check that compared contents would let
    // the next update through. The new document needs an update time of its own for that update to
    // fail.
    commit([](WriteBatch& b) { b.set(kDoc, {{u"n"_s, 2}}); });
    WriteBatch again;
    again.update(kDoc, {{u"n"_s, 9}}).requireUpdateTime(second.updateTime);
    EXPECT_FALSE(committedOrChanged(store().commit(again)));
}

TEST_P(DocumentStoreSuite, OfTwoInstancesRewritingOneReadDocumentOnlyOneSucceeds)
{
    commit([](WriteBatch& b) { b.set(kDoc, {{u"status"_s, u"failed"_s}}); });
    std::unique_ptr<DocumentStore> other = openAnother();
    const QString seen = await(store().get(kDoc)).updateTime;
    ASSERT_EQ(await(other->get(kDoc)).updateTime, seen);

    WriteBatch mine;
    mine.set(kDoc, {{u"status"_s, u"queued"_s}, {u"by"_s, u"mine"_s}}).requireUpdateTime(seen);
    WriteBatch theirs;
    theirs.set(kDoc, {{u"status"_s, u"queued"_s}, {u"by"_s, u"theirs"_s}}).requireUpdateTime(seen);
    // Both commits are issued before either is awaited, so they compete from the same update time.
    // Which one wins is not fixed; the test asks that exactly one does and that the stored by is
    // the winner's.
    QCoro::Task<> a = store().commit(mine);
    QCoro::Task<> b = other->commit(theirs);
    const bool mineWent = committedOrChanged(std::move(a));
    const bool theirsWent = committedOrChanged(std::move(b));
    EXPECT_NE(mineWent, theirsWent);
    EXPECT_EQ(read(kDoc)->value(u"by"_s).toString(), mineWent ? u"mine"_s : u"theirs"_s);
}

TEST_P(DocumentStoreSuite, BadInputIsRefusedBeforeAnythingIsWritten)
{
    // needle is a piece of the expected error text. It shows that the row was refused for the rule
    // it breaks and not for something else in the batch.
    struct Row {
        const char* name;
        std::function<void(WriteBatch&)> write;
        QString needle;
    };
    // Wraps 1 in 21 maps, past the 20 levels that the store accepts.
    QVariant deep = 1;
    for (int i = 0; i < 21; ++i)
        deep = QVariantMap{{u"d"_s, deep}};
    const QVariant del = FieldValue::deleteField();
    // The path limit is in bytes: each of the 1494 é takes two in UTF-8, so with the 7 of things/
    // that path has 2995. A delete marker is refused inside a map given to update, though
    // writeRows() shows it accepted as the value of an update key itself.
    const std::vector<Row> rows{
        {"empty segment", [](WriteBatch& b) { b.set(u"things//a"_s, {}); }, u"empty segment"_s},
        {"leading slash", [](WriteBatch& b) { b.set(u"/things/a"_s, {}); }, u"empty segment"_s},
        {"collection path for a document", [](WriteBatch& b) { b.set(u"stores/s1/things"_s, {}); }, u"segments"_s},
        {"path over 1500 bytes", [](WriteBatch& b) { b.set(u"things/"_s + QString(1494, u'é'), {}); }, u"1500"_s},
        {"reserved id", [](WriteBatch& b) { b.set(u"things/__x__"_s, {}); }, u"reserved"_s},
        {"dot id", [](WriteBatch& b) { b.set(u"things/.."_s, {}); }, u"reserved"_s},
        {"value of another type", [](WriteBatch& b) { b.set(u"things/a"_s, {{u"p"_s, QPointF(1, 2)}}); },
         u"cannot keep"_s},
        {"float", [](WriteBatch& b) { b.set(u"things/a"_s, {{u"p"_s, 1.5f}}); }, u"cannot keep"_s},
        {"nested value of another type",
         [](WriteBatch& b) { b.set(u"things/a"_s, {{u"m"_s, QVariantMap{{u"d"_s, QDate(2024, 1, 1)}}}}); },
         u"cannot keep"_s},
        {"list in a list", [](WriteBatch& b) { b.set(u"things/a"_s, {{u"l"_s, QVariantList{QVariantList{1}}}}); },
         u"list inside a list"_s},
        {"nesting over 20 deep", [deep](WriteBatch& b) { b.set(u"things/a"_s, {{u"d"_s, deep}}); }, u"deeper"_s},
        {"invalid timestamp", [](WriteBatch& b) { b.set(u"things/a"_s, {{u"t"_s, QDateTime()}}); }, u"invalid"_s},
        {"empty field name", [](WriteBatch& b) { b.set(u"things/a"_s, {{QString(), 1}}); }, u"empty field name"_s},
        {"reserved field name", [](WriteBatch& b) { b.merge(u"things/a"_s, {{u"m"_s, QVariantMap{{u"__k__"_s, 1}}}}); },
         u"reserved"_s},
        {"too many writes",
         [](WriteBatch& b) {
             // These writes alone just reach kMaxWrites; the write of things/ok that the loop
             // below puts first brings the batch to one over the limit.
             for (int i = 0; i < WriteBatch::kMaxWrites; ++i)
                 b.set(u"things/n%1"_s.arg(i), {});
         },
         u"at most 500"_s},
        {"field mask names a field the data lacks",
         [](WriteBatch& b) { b.mergeFields(u"things/a"_s, {{u"a"_s, 1}}, {u"a"_s, u"b.c"_s}); }, u"lacks"_s},
        {"field mask with an empty segment",
         [](WriteBatch& b) { b.mergeFields(u"things/a"_s, {{u"a"_s, 1}}, {u"a."_s}); }, u"empty segment"_s},
        {"delete field in a set", [del](WriteBatch& b) { b.set(u"things/a"_s, {{u"a"_s, del}}); }, u"deletes"_s},
        {"delete field inside an update value",
         [del](WriteBatch& b) { b.update(u"things/a"_s, {{u"m"_s, QVariantMap{{u"x"_s, del}}}}); }, u"deletes"_s},
        {"transform inside a list",
         [](WriteBatch& b) { b.set(u"things/a"_s, {{u"l"_s, QVariantList{FieldValue::serverTimestamp()}}}); },
         u"inside a list"_s},
        {"update path with an empty segment", [](WriteBatch& b) { b.update(u"things/a"_s, {{u"a..b"_s, 1}}); },
         u"empty segment"_s},
        {"update paths where one holds the other",
         [](WriteBatch& b) { b.update(u"things/a"_s, {{u"m"_s, QVariantMap{}}, {u"m.x"_s, 1}}); }, u"names both"_s},
    };
    commit([](WriteBatch& b) { b.set(u"things/a"_s, {{u"a"_s, 1}}); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            // The exception may come while the batch is built or when it is committed. The try
            // covers both, and things/ok, added before the bad write, must be absent either way.
            commit([&](WriteBatch& b) {
                b.set(u"things/ok"_s, {{u"written"_s, true}});
                row.write(b);
            });
            ADD_FAILURE() << "the batch was committed";
        } catch (const ravelin::Error& e) {
            EXPECT_TRUE(e.message().contains(row.needle)) << e.what();
        }
        EXPECT_FALSE(read(u"things/ok"_s).has_value());
    }
    EXPECT_TRUE(identical(QVariant(*read(u"things/a"_s)), QVariant(QVariantMap{{u"a"_s, 1LL}})));

    // Reads refuse bad paths too: one with an empty segment, and two with an odd number of
    // segments, 1 and 3, which name a collection and not a document.
    for (const QString& path : {u"things//a"_s, u"things"_s, u"things/a/b"_s}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(read(path), ravelin::Error);
    }
}

TEST_P(DocumentStoreSuite, ADocumentOverOneMebibyteIsRefused)
{
    // One half fits on its own: 600,000 one-byte characters stay under the 1,048,576 bytes of a
    // mebibyte. Two make 1,200,000, so the merge must be judged by the document it would produce,
    // not by the data it brings.
    const QString half(600 * 1000, u'x');
    commit([&](WriteBatch& b) { b.set(kDoc, {{u"a"_s, half}}); });
    EXPECT_THROW(commit([&](WriteBatch& b) {
                     b.set(u"things/other"_s, {{u"a"_s, 1}});
                     b.merge(kDoc, {{u"b"_s, half}});
                 }),
                 ravelin::Error);
    EXPECT_FALSE(read(u"things/other"_s).has_value());
    EXPECT_FALSE(read(kDoc)->contains(u"b"_s));
}
