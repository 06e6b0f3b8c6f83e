/*
 * Checks the incremental results of QueryView against Model, which works out the same window from
 * all documents each time. The random tests put every change into both, then take a snapshot and
 * compare its documents, its pending marks and, in the first test, its list of changes. A table of
 * query pairs checks QueryMatcher::within, the condition under which the last test may seed one
 * view from another.
 */
#include "platform/document_store/listener_views.h"

#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace ravelin::platform;
using namespace Qt::StringLiterals;

namespace {

// What a query view should show, worked out from scratch: every document of the
// collection as last applied, filtered, ordered and cut to the limit.
struct Model {
    struct Held {
        QVariantMap data;
        bool pending = false;
    };

    QList<DocumentSnapshot> window(const QueryMatcher& matcher) const
    {
        QList<DocumentSnapshot> matching;
        for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
            if (matcher.matches(it.key(), it->data)) {
                const SnapshotMetadata metadata{it->pending, false};
                matching.append(DocumentSnapshot{u"items/"_s + it.key(), it.key(), true, it->data, metadata});
            }
        }
        // Many documents share one of the ten values of n, and std::sort keeps no order among
        // equals, so the comparison is given the ids as well.
        std::sort(matching.begin(), matching.end(), [&](const DocumentSnapshot& a, const DocumentSnapshot& b) {
            return matcher.compare(a.id, a.data, b.id, b.data) < 0;
        });
        // Cut only after sorting, or the wrong documents would stay; first() must not be asked for
        // more than the list holds.
        if (const std::optional<int> limit = matcher.query().limitCount())
            matching = matching.first(std::min<qsizetype>(*limit, matching.size()));
        return matching;
    }

    // By id, and including documents that do not match or lie past the limit, since a later change
    // can bring them into the window.
    QMap<QString, Held> documents;
};

// Each document's id and data, and with `pending` whether it is pending.
std::string describe(const QList<DocumentSnapshot>& documents, bool pending = false)
{
    QStringList out;
    for (const DocumentSnapshot& d : documents) {
        out.append(d.id + u'=' + d.data.value(u"n"_s).toString() + u'/' + d.data.value(u"note"_s).toString()
                   + (pending && d.metadata.hasPendingWrites ? u"*"_s : QString()));
    }
    return out.join(u' ').toStdString();
}

// The last documents with a snapshot's changes applied one by one at their indexes.
QList<DocumentSnapshot> replay(QList<DocumentSnapshot> documents, const QList<DocumentChange>& changes)
{
    // Each index counts in the list as the changes before it left it, and newIndex in the list
    // after the removal. A move has both: in a, b, c a change from 0 to 2 first leaves b, c and
    // then gives b, c, a. Inserting at the size itself appends, hence LE below and LT above.
    for (const DocumentChange& c : changes) {
        if (c.oldIndex >= 0) {
            EXPECT_LT(c.oldIndex, documents.size());
            // EXPECT does not stop the function, so a bad index has to end the replay before it is
            // used.
            if (c.oldIndex >= documents.size())
                return documents;
            EXPECT_EQ(documents.at(c.oldIndex).id.toStdString(), c.document.id.toStdString());
            documents.removeAt(c.oldIndex);
        }
        if (c.newIndex >= 0) {
            EXPECT_LE(c.newIndex, documents.size());
            if (c.newIndex > documents.size())
                return documents;
            documents.insert(c.newIndex, c.document);
        }
    }
    return documents;
}

struct Row {
    const char* name;
    Query query;
};

// Random runs of changes: added, removed, moved, changed in place, restamped as
// pending or committed, the whole set read afresh; the receiver sometimes keeps the
// last snapshot. Every snapshot must show what a fresh read shows, and its changes
// must lead from the last snapshot to it.
TEST(QueryView, SnapshotsMatchAFreshReadAndTheirChangesLeadThere)
{
    const Row rows[] = {
        {"in id order", Query(u"items"_s)},
        {"ordered by a field", Query(u"items"_s).orderBy(u"n"_s)},
        {"ordered, with a limit", Query(u"items"_s).orderBy(u"n"_s).limit(6)},
        {"filtered, descending, with a limit",
         Query(u"items"_s).where(u"n"_s, Query::Op::Less, 7).orderBy(u"n"_s, Query::Direction::Descending).limit(4)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The engine gives the same numbers for the same seed everywhere, so a step named in a
        // failure can be run again.
        std::mt19937 random(15);
        const auto pick = [&](int bound) { return int(random() % unsigned(bound)); };
        QueryView view(row.query);
        Model model;
        const auto idOf = [](int i) { return u"d%1"_s.arg(i, 2, 10, QLatin1Char('0')); };
        for (int i = 0; i < 20; ++i)
            model.documents.insert(idOf(i), {QVariantMap{{u"n"_s, pick(10)}}, false});
        // A first read has every match in the query's order.
        std::vector<StoredDocument> initial;
        // A limit of 100 cuts nothing from 20 documents. The view thus also gets the matches
        // beyond its own limit, from which it must fill the window when a shown document goes.
        for (const DocumentSnapshot& d : model.window(QueryMatcher(Query(row.query).limit(100))))
            initial.push_back({d.path, d.data});
        view.reset(initial);
        std::optional<QuerySnapshot> first = view.takeSnapshot();
        ASSERT_TRUE(first);
        QList<DocumentSnapshot> last = first->documents;
        EXPECT_EQ(describe(last, true), describe(model.window(view.matcher()), true));
        std::optional<QuerySnapshot> kept;
        for (int step = 0; step < 400; ++step) {
            SCOPED_TRACE(step);
            if (pick(25) == 0) {
                // A fresh read of what is committed.
                std::vector<StoredDocument> fresh;
                // Unlike the first read, this one comes in id order, so the view has to sort it
                // itself. Committed data has nothing pending, so the model drops its marks too.
                for (auto it = model.documents.begin(); it != model.documents.end(); ++it) {
                    it->pending = false;
                    if (view.matcher().matches(it.key(), it->data))
                        fresh.push_back({u"items/"_s + it.key(), it->data});
                }
                view.reset(fresh);
            }
            // Up to six changes come between two looks at the view, and several may hit the same
            // document.
            for (int n = 1 + pick(6); n > 0; --n) {
                // There are 30 ids but 20 documents at the start, so some changes add a document
                // and some removals find none.
                const QString id = idOf(pick(30));
                const bool pending = pick(2) == 0;
                const int kind = pick(10);
                if (kind == 0) {
                    model.documents.remove(id);
                    view.apply({u"items/"_s + id, std::nullopt}, pending);
                } else if (kind <= 3 && model.documents.contains(id)) {
                    // The same data again: only whether it is pending may change.
                    model.documents[id].pending = pending;
                    view.apply({u"items/"_s + id, model.documents.value(id).data}, pending);
                } else {
                    QVariantMap data{{u"n"_s, pick(10)}};
                    // The note takes no part in filter or order, so a document can change here
                    // without moving.
                    if (kind == 9)
                        data.insert(u"note"_s, step);
                    model.documents.insert(id, {data, pending});
                    view.apply({u"items/"_s + id, data}, pending);
                }
            }
            // Leaving out a snapshot lets changes pile up; last stays as it is, and the next
            // changes must lead on from there.
            if (pick(3) == 0)
                continue;
            const QList<DocumentSnapshot> expected = model.window(view.matcher());
            std::optional<QuerySnapshot> snapshot = view.takeSnapshot();
            if (!snapshot) {
                // Compared without the pending marks: a change of those alone brings no snapshot,
                // so last may hold old ones.
                EXPECT_EQ(describe(expected), describe(last)) << "nothing delivered, so nothing shown changed";
                continue;
            }
            EXPECT_NE(describe(expected), describe(last)) << "a snapshot shows a change";
            EXPECT_EQ(describe(snapshot->documents, true), describe(expected, true));
            EXPECT_TRUE(snapshot->documents == expected);
            EXPECT_EQ(describe(replay(last, snapshot->changes)), describe(expected));
            const bool anyPending = std::any_of(expected.cbegin(), expected.cend(),
                                                [](const DocumentSnapshot& d) { return d.metadata.hasPendingWrites; });
            // Tested one way only: a pending removal leaves no document in the model to carry the
            // mark, so the snapshot may be pending while none shown is.
            EXPECT_TRUE(!anyPending || snapshot->metadata.hasPendingWrites);
            last = snapshot->documents;
            // QList shares its array between copies until one is changed. Keeping the snapshot
            // holds on to that array; the copy made through iterators below has an array of its
            // own and lets go of it. The view must give right results either way, and must not
            // alter a list the receiver still holds.
            if (pick(2) == 0)
                kept = std::move(snapshot);
            else
                kept.reset();
            if (kept)
                continue;
            // The receiver keeps only a copy of its own.
            last = QList<DocumentSnapshot>(last.cbegin(), last.cend());
        }
    }
}

// A query is within another when every document it matches the other matches too.
TEST(QueryMatcher, AQueryIsWithinAnotherOnlyWhenItsFiltersImplyTheOthers)
{
    const auto from = [](Query::Op op, const QVariant& value) {
        return Query(u"items"_s).where(u"n"_s, op, value);
    };
    const Query atLeast5 = from(Query::Op::GreaterOrEqual, 5);
    const Query above5 = from(Query::Op::Greater, 5);
    // Ordering by a field counts as a condition that the document has it. So a query without m is
    // not within one ordered by m, while a filter on m is enough to be. For the upper bounds, n =
    // 7 is below 9 but not below 5, so the first query is not within the second.
    const struct {
        const char* name;
        Query query;
        Query wider;
        bool within;
    } rows[] = {
        {"the same query", atLeast5, atLeast5, true},
        {"a higher lower bound", from(Query::Op::GreaterOrEqual, 9), atLeast5, true},
        {"a lower lower bound", from(Query::Op::GreaterOrEqual, 4), atLeast5, false},
        {"above the same bound", above5, atLeast5, true},
        {"from the same bound, against above it", atLeast5, above5, false},
        {"a bound of another kind", from(Query::Op::GreaterOrEqual, u"9"_s), atLeast5, false},
        {"a bound on another field", Query(u"items"_s).where(u"m"_s, Query::Op::GreaterOrEqual, 9), atLeast5, false},
        {"another collection", Query(u"other"_s).where(u"n"_s, Query::Op::GreaterOrEqual, 9), atLeast5, false},
        {"a filter more", Query(atLeast5).where(u"k"_s, Query::Op::Equal, 1), atLeast5, true},
        {"a filter fewer", atLeast5, Query(atLeast5).where(u"k"_s, Query::Op::Equal, 1), false},
        {"another equal value", from(Query::Op::Equal, 6), from(Query::Op::Equal, 5), false},
        {"an upper bound is not a lower one", from(Query::Op::Less, 9), from(Query::Op::Less, 5), false},
        {"ordered by a field more", Query(atLeast5).orderBy(u"m"_s), atLeast5, true},
        {"not ordered by the other's field", atLeast5, Query(atLeast5).orderBy(u"m"_s), false},
        {"filtered on the other's ordered field", Query(atLeast5).where(u"m"_s, Query::Op::Equal, 1),
         Query(atLeast5).orderBy(u"m"_s), true},
        {"within the whole collection", atLeast5, Query(u"items"_s), true},
        {"with a limit, within one without", Query(atLeast5).limit(3), atLeast5, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QueryMatcher::within(row.query, row.wider), row.within) << row.name;
}

// A view taking its first result from a wider one shows, at any point of the wider
// one's changes, what a fresh read would, each document pending or not as it is.
TEST(QueryView, AViewSeededFromAWiderOneShowsWhatAFreshReadShows)
{
    const Query wider = Query(u"items"_s).where(u"n"_s, Query::Op::GreaterOrEqual, 2);
    const Query narrower = Query(u"items"_s).where(u"n"_s, Query::Op::GreaterOrEqual, 6).orderBy(u"n"_s).limit(5);
    ASSERT_TRUE(QueryMatcher::within(narrower, wider));
    std::mt19937 random(76);
    const auto pick = [&](int bound) { return int(random() % unsigned(bound)); };
    QueryView view(wider);
    Model model;
    view.reset({});
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE(step);
        const QString id = u"d%1"_s.arg(pick(30), 2, 10, QLatin1Char('0'));
        const bool pending = pick(2) == 0;
        if (pick(8) == 0) {
            model.documents.remove(id);
            view.apply({u"items/"_s + id, std::nullopt}, pending);
        } else {
            // Values 0 and 1 lie outside both queries, 2 to 5 only in the wider one and 6 to 9 in
            // both, so documents cross each border.
            const QVariantMap data{{u"n"_s, pick(10)}};
            model.documents.insert(id, {data, pending});
            view.apply({u"items/"_s + id, data}, pending);
        }
        // Seeding must work with changes still waiting in the wider view as well as just after
        // they were taken.
        if (pick(2) == 0)
            view.takeSnapshot();
        if (pick(10) != 0)
            continue;
        QueryView seeded(narrower);
        seeded.seedFrom(view);
        const std::optional<QuerySnapshot> first = seeded.takeSnapshot();
        ASSERT_TRUE(first);
        const QList<DocumentSnapshot> expected = model.window(seeded.matcher());
        EXPECT_EQ(describe(first->documents, true), describe(expected, true));
        const bool anyPending = std::any_of(expected.cbegin(), expected.cend(),
                                            [](const DocumentSnapshot& d) { return d.metadata.hasPendingWrites; });
        // Equal both ways here: the seeded view has had no changes of its own, so only a shown
        // document can make it pending.
        EXPECT_EQ(first->metadata.hasPendingWrites, anyPending);
    }
}

} // namespace
