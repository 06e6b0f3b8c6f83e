#include "platform/cloud/cloud_test_support.h"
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
    std::unique_ptr<fakes::FakeFirestore> fake = makeFakeFirestore(dir.path());
    FirestoreRestStore store{fastOptions(fake->baseUrl()), testNetwork(), signedOut()};
};

} // namespace

// Every query shape the repositories issue runs against the project's own index
// definitions (firestore.indexes.json), so a missing one shows here and not in the shop.
TEST_F(Indexes, TheProjectsIndexesServeEveryQueryTheRepositoriesMake)
{
    const std::vector<std::pair<const char*, Query>> rows{
        {"open time entry of an employee",
            in("time_entries")
                .where(u"employeeId"_s, Op::Equal, u"e1"_s)
                .where(u"date"_s, Op::GreaterOrEqual, u"2024-06-01"_s)},
        {"time entries of a range",
            in("time_entries")
                .where(u"date"_s, Op::GreaterOrEqual, u"2024-06-01"_s)
                .where(u"date"_s, Op::LessOrEqual, u"2024-06-30"_s)},
        {"clock-ins", in("time_entries").where(u"source"_s, Op::Equal, u"clockIn"_s)},
        {"rota of a week",
            in("roster_shifts")
                .where(u"date"_s, Op::GreaterOrEqual, u"2024-06-03"_s)
                .where(u"date"_s, Op::LessOrEqual, u"2024-06-09"_s)},
        {"absences overlapping", in("absences").where(u"endDate"_s, Op::GreaterOrEqual, u"2024-06-03"_s)},
        {"running stock take of a location",
            in("stock_takes")
                .where(u"status"_s, Op::Equal, u"inProgress"_s)
                .where(u"locationId"_s, Op::Equal, u"l1"_s)},
        {"duplicate invoice",
            in("invoices")
                .where(u"supplierId"_s, Op::Equal, u"s1"_s)
                .where(u"invoiceNumber"_s, Op::Equal, u"INV-1"_s)
                .limit(1)},
        {"invoices newest first", in("invoices").orderBy(u"invoiceDate"_s, Desc)},
        {"settlements of 90 days",
            in("posSettlements").where(u"date"_s, Op::GreaterOrEqual, u"2024-04-01"_s).orderBy(u"date"_s, Desc)},
        {"e-mail log", in("email_outbox").orderBy(u"createdAt"_s, Desc).limit(100)},
        {"staff by name", in("app_users").orderBy(u"name"_s)},
        {"active bank rules", in("bank_category_rules").where(u"active"_s, Op::Equal, true)},
        {"ledger look-up by ids", in("bank_ledger").where(Query::kDocumentId, Op::In, QVariantList{u"a"_s, u"b"_s})},
        {"catalogue of a supplier", in("supplier_catalogue").where(u"supplierId"_s, Op::Equal, u"s1"_s)},
        {"entries of a director's loan", in("director_loan_entries").where(u"loanId"_s, Op::Equal, u"l1"_s)},
        {"valuations by date", in("inventory_valuations").orderBy(u"date"_s)},
        {"planned payments", in("planned_payments").orderBy(u"plannedDate"_s)},
    };
    for (const auto& [name, query] : rows) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(await(store.get(query)));
    }
}

TEST_F(Indexes, AQueryThatNeedsAnUndeclaredIndexIsRefusedWithAReadableMessage)
{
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
    const qsizetype queries = fake->received(fakes::FakeFirestore::Call::RunQuery).size();
    processFor(500);
    EXPECT_EQ(fake->received(fakes::FakeFirestore::Call::RunQuery).size(), queries) << "an error ends its listener";
    EXPECT_EQ(listener->errors.size(), 1);
    EXPECT_TRUE(listener->snapshots.empty());
}
