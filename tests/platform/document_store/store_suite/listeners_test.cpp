/*
 * Checks what listeners on a document or a query receive, and when. record() attaches a listener
 * whose snapshots and errors collect in lists, and the tests compare those lists after each write.
 * The number of snapshots matters as much as their content, so tests call settle() before they
 * assert that nothing more has come. Tests about several writers open a second instance on the
 * same data with openAnother() and allow it the backend's propagation time.
 */
#include "platform/document_store/field_value.h"
#include "platform/document_store/store_suite/store_suite.h"

#include <algorithm>

using namespace ravelin::platform;
using namespace ravelin::test;
using namespace Qt::StringLiterals;

namespace {

using Type = DocumentChange::Type;

// One expected entry of a snapshot's change list. An index of -1 means the document has no place
// on that side: an added one has no old index, a removed one no new index.
struct ExpectedChange {
    Type type;
    const char* id;
    int oldIndex;
    int newIndex;
};

// Compares the changes in order as well as in content. The size assertion keeps at() in range, but
// it returns from this helper only, so the calling test carries on after a mismatch.
void expectChanges(const QuerySnapshot& snapshot, const std::vector<ExpectedChange>& expected)
{
    ASSERT_EQ(snapshot.changes.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        const DocumentChange& c = snapshot.changes.at(qsizetype(i));
        EXPECT_EQ(c.type, expected[i].type);
        EXPECT_EQ(c.document.id, QString::fromLatin1(expected[i].id));
        EXPECT_EQ(c.oldIndex, expected[i].oldIndex);
        EXPECT_EQ(c.newIndex, expected[i].newIndex);
    }
}

// Ordering by n also leaves out documents that have no n, which the tests below rely on.
Query byN() { return Query(u"items"_s).orderBy(u"n"_s); }

} // namespace

TEST_P(DocumentStoreSuite, ADocumentListenerStartsAfterListenReturnsAndFiresOncePerChange)
{
    auto listener = record(store(), u"items/a"_s);
    EXPECT_TRUE(listener->snapshots.empty()) << "no snapshot is delivered inside listen()";
    ASSERT_TRUE(listener->waitForCount(1));
    EXPECT_FALSE(listener->snapshots[0].exists) << "a missing document reads as none";
    EXPECT_EQ(listener->snapshots[0].path, u"items/a"_s);

    commit([](WriteBatch& b) { b.set(u"items/a"_s, {{u"n"_s, 1}}); });
    ASSERT_EQ(listener->snapshots.size(), 2u) << "the writer's listener has the write when the commit completes";
    EXPECT_TRUE(listener->snapshots[1].exists);
    EXPECT_TRUE(identical(listener->snapshots[1].data.value(u"n"_s), 1LL));

    commit([](WriteBatch& b) { b.set(u"items/a"_s, {{u"n"_s, 1}}); });
    commit([](WriteBatch& b) { b.set(u"items/other"_s, {{u"n"_s, 1}}); });
    settle();
    EXPECT_EQ(listener->snapshots.size(), 2u) << "an unchanged document and another document raise nothing";

    // A comparison by numeric value alone would take 1 and 1.0 as equal and lose this change.
    commit([](WriteBatch& b) { b.update(u"items/a"_s, {{u"n"_s, 1.0}}); });
    ASSERT_EQ(listener->snapshots.size(), 3u) << "1 to 1.0 is a change of data";
    EXPECT_TRUE(identical(listener->snapshots[2].data.value(u"n"_s), 1.0));

    commit([](WriteBatch& b) { b.remove(u"items/a"_s); });
    ASSERT_EQ(listener->snapshots.size(), 4u);
    EXPECT_FALSE(listener->snapshots[3].exists);
    settle();
    EXPECT_EQ(listener->snapshots.size(), 4u);
    EXPECT_TRUE(listener->errors.isEmpty());
}

TEST_P(DocumentStoreSuite, AQueryListenerGetsEachCommitsChangesOnce)
{
    commit([](WriteBatch& b) {
        b.set(u"items/a"_s, {{u"n"_s, 1}});
        b.set(u"items/b"_s, {{u"n"_s, 2}});
        b.set(u"items/c"_s, {{u"n"_s, 3}});
    });
    auto listener = record(store(), byN());
    EXPECT_TRUE(listener->snapshots.empty());
    ASSERT_TRUE(listener->waitForCount(1));
    EXPECT_EQ(idsOf(listener->snapshots[0]), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    expectChanges(listener->snapshots[0], {{Type::Added, "a", -1, 0}, {Type::Added, "b", -1, 1}, {Type::Added, "c", -1, 2}});

    // One commit mixes a removal, a move, an addition, a change that keeps its sort value and a
    // write outside the query. The remaining n values are d 0, c 3 and b 10.
    commit([](WriteBatch& b) {
        b.remove(u"items/a"_s);
        b.update(u"items/b"_s, {{u"n"_s, 10}});
        b.set(u"items/d"_s, {{u"n"_s, 0}});
        b.update(u"items/c"_s, {{u"note"_s, u"x"_s}});
        b.set(u"items/e"_s, {{u"name"_s, u"no n, so not in the query"_s}});
    });
    settle();
    ASSERT_EQ(listener->snapshots.size(), 2u);
    const QuerySnapshot& after = listener->snapshots[1];
    EXPECT_EQ(idsOf(after), (QStringList{u"d"_s, u"c"_s, u"b"_s}));
    // Each index refers to the list as the earlier entries left it. From a, b, c, removing a at 0
    // leaves b, c; adding d at 0 gives d, b, c; c changes in place at 2; b then moves from 1 to 2,
    // which gives d, c, b. The removal comes first and the others follow the order of the new
    // result.
    expectChanges(after, {{Type::Removed, "a", 0, -1},
                          {Type::Added, "d", -1, 0},
                          {Type::Modified, "c", 2, 2},
                          {Type::Modified, "b", 1, 2}});
    EXPECT_TRUE(identical(after.changes.at(0).document.data.value(u"n"_s), 1LL)) << "a removal shows what was removed";

    commit([](WriteBatch& b) { b.update(u"items/d"_s, {{u"n"_s, 0}}); });
    settle();
    EXPECT_EQ(listener->snapshots.size(), 2u) << "a write that changes nothing raises nothing";
}

TEST_P(DocumentStoreSuite, ALimitedQueryLetsTheNextDocumentInAndAFilterLetsDocumentsOut)
{
    commit([](WriteBatch& b) {
        for (int n = 1; n <= 4; ++n)
            b.set(u"items/i%1"_s.arg(n), {{u"n"_s, n}});
    });
    auto top = record(store(), byN().limit(2));
    // With n from 1 to 4, this query starts with i1, i2 and i3.
    auto small = record(store(), Query(u"items"_s).where(u"n"_s, Query::Op::Less, 4));
    ASSERT_TRUE(top->waitForCount(1));
    ASSERT_TRUE(small->waitForCount(1));
    EXPECT_EQ(idsOf(top->snapshots[0]), (QStringList{u"i1"_s, u"i2"_s}));

    commit([](WriteBatch& b) {
        b.remove(u"items/i1"_s);
        b.update(u"items/i2"_s, {{u"n"_s, 7}});
    });
    ASSERT_TRUE(top->waitForCount(2));
    EXPECT_EQ(idsOf(top->snapshots[1]), (QStringList{u"i3"_s, u"i4"_s}));
    // i2 still exists, but its n of 7 now sorts behind 3 and 4, so the limit pushes it out. Both
    // removals have old index 0 because i2 moves up to 0 once i1 is gone.
    expectChanges(top->snapshots[1], {{Type::Removed, "i1", 0, -1},
                                      {Type::Removed, "i2", 0, -1},
                                      {Type::Added, "i3", -1, 0},
                                      {Type::Added, "i4", -1, 1}});
    // Here the filter does the work: i1 is deleted and 7 fails n < 4, so only i3 stays.
    ASSERT_TRUE(small->waitForCount(2));
    EXPECT_EQ(idsOf(small->snapshots[1]), (QStringList{u"i3"_s}));
}

TEST_P(DocumentStoreSuite, ARemovedListenerGetsNothingMore)
{
    auto listener = record(store(), u"items/a"_s);
    ASSERT_TRUE(listener->waitForCount(1));
    listener->registration.remove();
    EXPECT_FALSE(listener->registration.isActive());
    commit([](WriteBatch& b) { b.set(u"items/a"_s, {{u"n"_s, 1}}); });
    settle();
    EXPECT_EQ(listener->snapshots.size(), 1u);

    // A listener dropped before its first snapshot never gets one.
    auto early = record(store(), Query(u"items"_s));
    // Replacing the handle must end the listener just as remove() does. No wait stands between
    // record() and this line, so the first snapshot is still outstanding.
    early->registration = ListenerRegistration();
    settle();
    EXPECT_TRUE(early->snapshots.empty());
}

TEST_P(DocumentStoreSuite, AListenerThatCannotRunGetsAnErrorAfterListenReturns)
{
    // items/a has two segments and so names a document, not a collection; items//a has an empty
    // segment. Both failures must reach the error callback later instead of being thrown by
    // listen().
    auto badQuery = record(store(), Query(u"items/a"_s));
    auto badPath = record(store(), u"items//a"_s);
    EXPECT_TRUE(badQuery->errors.isEmpty()) << "no error is delivered inside listen()";
    ASSERT_TRUE(processUntil([&] { return !badQuery->errors.isEmpty() && !badPath->errors.isEmpty(); }));
    EXPECT_TRUE(badQuery->snapshots.empty());
    EXPECT_TRUE(badPath->snapshots.empty());
    EXPECT_EQ(badQuery->errors.size(), 1);
}

TEST_P(DocumentStoreSuite, OwnWritesCarryPendingWritesAndOtherInstancesWritesDoNot)
{
    std::unique_ptr<DocumentStore> other = openAnother();
    auto mine = record(store(), u"config/main"_s);
    auto mineQuery = record(store(), Query(u"config"_s));
    auto theirs = record(*other, u"config/main"_s);
    auto theirsQuery = record(*other, Query(u"config"_s));
    // All four initial snapshots must be in before the write. Only then is index 0 the empty
    // starting state and index 1 the result of the merge.
    ASSERT_TRUE(mine->waitForCount(1) && mineQuery->waitForCount(1) && theirs->waitForCount(1)
                && theirsQuery->waitForCount(1));

    // The document does not exist yet, so this merge creates it. The writer's listeners are
    // checked straight afterwards, without a wait.
    commit([](WriteBatch& b) { b.merge(u"config/main"_s, {{u"shopName"_s, u"Quenby"_s}}); });
    ASSERT_EQ(mine->snapshots.size(), 2u);
    EXPECT_TRUE(mine->snapshots[1].metadata.hasPendingWrites);
    EXPECT_FALSE(mine->snapshots[1].metadata.fromCache);
    ASSERT_EQ(mineQuery->snapshots.size(), 2u);
    EXPECT_TRUE(mineQuery->snapshots[1].metadata.hasPendingWrites);
    EXPECT_TRUE(mineQuery->snapshots[1].documents.at(0).metadata.hasPendingWrites);

    const auto hasShopName = [](const DocumentSnapshot& s) { return s.data.value(u"shopName"_s) == u"Quenby"_s; };
    // The other instance learns of the write with a delay, so its listeners are given the
    // propagation time.
    ASSERT_TRUE(theirs->waitUntil(hasShopName, GetParam().propagation));
    EXPECT_FALSE(theirs->snapshots.back().metadata.hasPendingWrites);
    ASSERT_TRUE(theirsQuery->waitUntil([](const QuerySnapshot& s) { return s.documents.size() == 1; },
                                       GetParam().propagation));
    EXPECT_FALSE(theirsQuery->snapshots.back().metadata.hasPendingWrites);
    // An old index of -1 and a new index of 0 show that the document arrived as one addition to an
    // empty result.
    expectChanges(theirsQuery->snapshots.back(), {{Type::Added, "main", -1, 0}});

    // Time for a late confirmation to show itself; an extra snapshot would break the counts below.
    settle();
    EXPECT_EQ(mine->snapshots.size(), 2u) << "the confirmation of an unchanged document raises nothing";
    EXPECT_EQ(theirs->snapshots.size(), 2u);
}

TEST_P(DocumentStoreSuite, AServerTimestampIsNullWhilePendingThenArrivesResolved)
{
    std::unique_ptr<DocumentStore> other = openAnother();
    auto mine = record(store(), u"outbox/m1"_s);
    auto theirs = record(*other, u"outbox/m1"_s);
    ASSERT_TRUE(mine->waitForCount(1) && theirs->waitForCount(1));

    await(store().set(u"outbox/m1"_s, {{u"createdAt"_s, FieldValue::serverTimestamp()}, {u"to"_s, u"a@b.c"_s}}));
    // The writer's listener goes through three states: missing at 0, pending with a null at 1,
    // resolved at 2. The check is "at least 2" because the resolved snapshot may already be in as
    // well.
    ASSERT_GE(mine->snapshots.size(), 2u) << "the pending snapshot is in when the commit completes";
    ASSERT_TRUE(mine->waitForCount(3, GetParam().propagation));
    const DocumentSnapshot& pending = mine->snapshots[1];
    EXPECT_TRUE(pending.metadata.hasPendingWrites);
    // value() on an absent key gives an empty QVariant, so contains() first proves that the field
    // is present.
    ASSERT_TRUE(pending.data.contains(u"createdAt"_s));
    EXPECT_TRUE(isNullValue(pending.data.value(u"createdAt"_s)));
    const DocumentSnapshot& resolved = mine->snapshots[2];
    EXPECT_FALSE(resolved.metadata.hasPendingWrites);
    EXPECT_EQ(resolved.data.value(u"createdAt"_s).typeId(), QMetaType::QDateTime);

    ASSERT_TRUE(theirs->waitForCount(2, GetParam().propagation));
    settle();
    ASSERT_EQ(theirs->snapshots.size(), 2u) << "another instance never sees the pending null";
    // Both instances must show the same time, so it has to be fixed once for the write and not by
    // each reader.
    EXPECT_EQ(theirs->snapshots[1].data.value(u"createdAt"_s), resolved.data.value(u"createdAt"_s));
    EXPECT_FALSE(theirs->snapshots[1].metadata.hasPendingWrites);
}

TEST_P(DocumentStoreSuite, AnotherInstancesChangeIsNotHiddenBehindOwnPendingWrites)
{
    std::unique_ptr<DocumentStore> other = openAnother();
    auto mine = record(store(), u"config/main"_s);
    ASSERT_TRUE(mine->waitForCount(1));
    await(other->merge(u"config/main"_s, {{u"theirs"_s, 1}}));
    // Written without waiting for the other instance's change to arrive, so that change can reach
    // the listener while this write is pending. Merging touches different fields, so neither write
    // replaces the other.
    await(store().merge(u"config/main"_s, {{u"mine"_s, 2}}));
    // A holder that skips snapshots with pending writes must still see the other
    // instance's field in a snapshot without them.
    const auto seen = [&] {
        // Searches every snapshot so far, since the matching one need not be the last.
        return std::any_of(mine->snapshots.cbegin(), mine->snapshots.cend(), [](const DocumentSnapshot& s) {
            return !s.metadata.hasPendingWrites && s.data.value(u"theirs"_s) == 1;
        });
    };
    EXPECT_TRUE(processUntil(seen, int(GetParam().propagation.count())));
}

TEST_P(DocumentStoreSuite, AListenerMayStopItselfFromItsCallback)
{
    int calls = 0;
    // Declared before listen() so the callback can capture it by reference. The callback needs the
    // assigned handle, which works because no snapshot is delivered until listen() has returned.
    ListenerRegistration self;
    self = store().listen(
        u"items/a"_s,
        [&](const DocumentSnapshot&) {
            ++calls;
            self.remove();
        },
        [](const QString&) {});
    // A second listener on the same path acts as the clock: once it has its two snapshots, the
    // first would have had them too. It also shows that a removal during delivery leaves other
    // listeners working.
    auto other = record(store(), u"items/a"_s);
    ASSERT_TRUE(other->waitForCount(1));
    commit([](WriteBatch& b) { b.set(u"items/a"_s, {{u"n"_s, 1}}); });
    ASSERT_TRUE(other->waitForCount(2));
    settle();
    EXPECT_EQ(calls, 1);
}
