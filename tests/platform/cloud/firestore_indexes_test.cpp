/*
 * Checks that the fake database refuses queries which need an index that was not declared, and
 * that FirestoreRestStore reports this in readable words. Each query is first run as a single
 * read, whose error must name the collection and fields of the index. The first query is then used
 * for a listener, which must report the error once and stop asking.
 */
#include "support/cloud/cloud_test_support.h"
#include "platform/document_store/store_suite/store_suite.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::platform;
using namespace ravelin::test;
using namespace Qt::StringLiterals;
using Op = Query::Op;

namespace {

constexpr auto Desc = Query::Direction::Descending;

Query in(const char* collection)
{
    return Query(u"stores/s1/"_s + QString::fromLatin1(collection));
}

struct Indexes : ::testing::Test {
    QTemporaryDir dir;
    // Member order matters: the fake works in the directory above, and the store below needs the
    // fake's address, so each is built after what it uses.
    std::unique_ptr<fakes::FakeFirestore> fake = makeFakeFirestore(dir.path());
    FirestoreRestStore store{fastOptions(fake->baseUrl()), testNetwork(), signedOut()};
};

} // namespace

// The queries the repositories make are held against the project's own index
// definitions in tests/repositories; these check that the fake refuses as the database does.
TEST_F(Indexes, AQueryThatNeedsAnUndeclaredIndexIsRefusedWithAReadableMessage)
{
    // The index lists fields with an equality first, then the ordered or ranged field. A range
    // without an explicit order counts as ascending: supplierId equal with invoiceDate from 2024
    // needs supplierId ASCENDING, invoiceDate ASCENDING.
    const std::vector<std::tuple<const char*, Query, const char*>> rows{
        {"equality with a descending order on another field",
            in("time_entries").where(u"employeeId"_s, Op::Equal, u"e1"_s).orderBy(u"date"_s, Desc),
            "time_entries with the fields employeeId ASCENDING, date DESCENDING"},
        {"equality with a range on another field",
            in("invoices")
                .where(u"supplierId"_s, Op::Equal, u"s1"_s)
                .where(u"invoiceDate"_s, Op::GreaterOrEqual, u"2024"_s),
            "invoices with the fields supplierId ASCENDING, invoiceDate ASCENDING"},
        {"two orderings", in("loans").orderBy(u"status"_s).orderBy(u"startDate"_s, Desc),
            "loans with the fields status ASCENDING, startDate DESCENDING"},
    };
    for (const auto& [name, query, needs] : rows) {
        SCOPED_TRACE(name);
        try {
            await(store.get(query));
            ADD_FAILURE() << "the query ran";
        } catch (const ravelin::Error& e) {
            EXPECT_TRUE(
                e.message().startsWith(u"The cloud database refused the request: The query requires an index."_s))
                << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(needs))) << e.what();
        }
    }

    auto listener = record(store, std::get<1>(rows.front()));
    ASSERT_TRUE(processUntil([&] { return !listener->errors.isEmpty(); }));
    EXPECT_TRUE(listener->errors.front().contains(u"requires an index"_s));
    // The number of queries is taken after the error and compared again half a second later, so a
    // listener that went on polling would show up as a higher count.
    const qsizetype queries = fake->received(fakes::FakeFirestore::Call::RunQuery).size();
    processFor(500);
    EXPECT_EQ(fake->received(fakes::FakeFirestore::Call::RunQuery).size(), queries) << "an error ends its listener";
    EXPECT_EQ(listener->errors.size(), 1);
    EXPECT_TRUE(listener->snapshots.empty());
}
