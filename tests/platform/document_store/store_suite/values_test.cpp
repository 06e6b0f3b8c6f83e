/*
 * Writes values of many kinds and checks that they come back with the expected value and type. One
 * table of written and expected values is stored as a single document, then read directly, through
 * a second instance, through listeners on both and through a query. Further tests cover null, NaN,
 * an empty document and documents whose parent was never written.
 */
#include "platform/document_store/field_value.h"
#include "platform/document_store/store_suite/store_suite.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace ravelin::platform;
using namespace ravelin::test;
using namespace Qt::StringLiterals;

namespace {

// One value as handed to the store and as it must read back. The two differ where the store
// settles on one type: int 5 reads back as qint64 5, and a local time reads back in UTC.
struct ValueRow {
    const char* name;
    QVariant written;
    QVariant expected;
};

std::vector<ValueRow> valueRows()
{
    // London is an hour ahead of UTC in July, so 01:30:15.250 here must read back as 00:30:15.250
    // UTC, milliseconds included.
    const QDateTime london(QDate(2024, 7, 15), QTime(1, 30, 15, 250), QTimeZone("Europe/London"));
    return {
        {"null", FieldValue::null(), FieldValue::null()},
        {"invalid reads as null", QVariant(), FieldValue::null()},
        {"true", true, true},
        {"false", false, false},
        {"int becomes qint64", 5, 5LL},
        {"int64 limits", QVariantList{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()},
         QVariantList{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}},
        {"whole double stays double", 5.0, 5.0},
        {"negative zero", -0.0, -0.0},
        {"fraction", 0.1, 0.1},
        {"infinity", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
        {"text", u"5"_s, u"5"_s},
        {"empty text", QString(), QString()},
        {"unicode", u"Glenfarclas 105 – 60% ü 🥃"_s, u"Glenfarclas 105 – 60% ü 🥃"_s},
        {"timestamp in UTC", london, london.toUTC()},
        {"bytes", QByteArray("\0\xff", 2), QByteArray("\0\xff", 2)},
        {"empty list", QVariantList{}, QVariantList{}},
        {"empty map", QVariantMap{}, QVariantMap{}},
        {"mixed list", QVariantList{1, 1.0, u"1"_s, FieldValue::null(), QVariantMap{{u"qty"_s, 2}}},
         QVariantList{1LL, 1.0, u"1"_s, FieldValue::null(), QVariantMap{{u"qty"_s, 2LL}}}},
        {"outside map keys", QVariantMap{{u"gid://shopify/ProductVariant/1"_s, 3}, {u"O'Brien & Sons ü"_s, true}, {u"7"_s, 7.5}},
         QVariantMap{{u"gid://shopify/ProductVariant/1"_s, 3LL}, {u"O'Brien & Sons ü"_s, true}, {u"7"_s, 7.5}}},
        {"nested",
         QVariantMap{{u"a"_s, QVariantMap{{u"b"_s, QVariantMap{{u"c"_s, QVariantList{QVariantMap{{u"d"_s, 1}}}}}}}}},
         QVariantMap{{u"a"_s, QVariantMap{{u"b"_s, QVariantMap{{u"c"_s, QVariantList{QVariantMap{{u"d"_s, 1LL}}}}}}}}}},
    };
}

} // namespace

TEST_P(DocumentStoreSuite, ValuesKeepTheirKindThroughEveryRoundTrip)
{
    const std::vector<ValueRow> rows = valueRows();
    // All rows share one document, with the row's name as the field name, so names must be unique:
    // a repeated one would overwrite the earlier value and fail the size check below.
    QVariantMap written;
    for (const ValueRow& row : rows)
        written.insert(QString::fromLatin1(row.name), row.written);
    auto mine = record(store(), u"values/one"_s);
    commit([&](WriteBatch& b) { b.set(u"values/one"_s, written); });

    std::unique_ptr<DocumentStore> other = openAnother();
    auto theirs = record(*other, u"values/one"_s);
    // A listener may first report the document as absent, so both wait for a snapshot in which it
    // exists; the back() calls below rely on that snapshot.
    ASSERT_TRUE(mine->waitUntil([](const DocumentSnapshot& s) { return s.exists; }));
    ASSERT_TRUE(theirs->waitUntil([](const DocumentSnapshot& s) { return s.exists; }));

    const std::vector<std::pair<const char*, QVariantMap>> reads{
        {"read", *read(u"values/one"_s)},
        {"read by another instance", *read(*other, u"values/one"_s)},
        {"own listener", mine->snapshots.back().data},
        {"other instance's listener", theirs->snapshots.back().data},
        {"query", await(store().get(Query(u"values"_s))).documents.value(0).data},
    };
    for (const auto& [how, data] : reads) {
        SCOPED_TRACE(how);
        // The count catches a field that was added, which the loop over the rows would not notice.
        EXPECT_EQ(data.size(), qsizetype(rows.size()));
        for (const ValueRow& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_TRUE(identical(data.value(QString::fromLatin1(row.name)), row.expected));
        }
    }
}

TEST_P(DocumentStoreSuite, NullIsAFieldAndNaNIsANumber)
{
    commit([](WriteBatch& b) {
        b.set(u"values/null"_s, {{u"cleared"_s, FieldValue::null()}});
        b.set(u"values/absent"_s, {});
        b.set(u"values/nan"_s, {{u"x"_s, std::numeric_limits<double>::quiet_NaN()}});
    });
    const QVariantMap withNull = *read(u"values/null"_s);
    ASSERT_TRUE(withNull.contains(u"cleared"_s));
    EXPECT_TRUE(isNullValue(withNull.value(u"cleared"_s)));
    // Dereferencing needs the document to exist: a set with no fields must still create it.
    EXPECT_TRUE(read(u"values/absent"_s)->isEmpty());
    // NaN is unequal even to itself, so the type and isnan() are checked here instead of calling
    // identical().
    const QVariant nan = read(u"values/nan"_s)->value(u"x"_s);
    EXPECT_EQ(nan.typeId(), QMetaType::Double);
    EXPECT_TRUE(std::isnan(nan.toDouble()));
}

TEST_P(DocumentStoreSuite, DocumentsLiveInRootAndSubCollectionsUnderAbsentParents)
{
    // stores/s1 is part of two paths but is never written itself, while i1 is both a document and
    // the parent of payments.
    commit([](WriteBatch& b) {
        b.set(u"users/u1"_s, {{u"storeId"_s, u"s1"_s}});
        b.set(u"stores/s1/invoices/i1/payments/p1"_s, {{u"pence"_s, 100}});
        b.set(u"stores/s1/invoices/i1"_s, {{u"number"_s, u"INV-1"_s}});
    });
    EXPECT_FALSE(read(u"stores/s1"_s).has_value()) << "the parent of a sub-collection need not exist";
    EXPECT_TRUE(identical(read(u"stores/s1/invoices/i1/payments/p1"_s)->value(u"pence"_s), 100LL));
    EXPECT_EQ(ids(Query(u"stores/s1/invoices"_s)), QStringList{u"i1"_s}) << "a query sees its own collection only";
    EXPECT_EQ(ids(Query(u"users"_s)), QStringList{u"u1"_s});
    const DocumentSnapshot missing = await(store().get(u"users/nobody"_s));
    EXPECT_FALSE(missing.exists);
    EXPECT_EQ(missing.id, u"nobody"_s);
    EXPECT_TRUE(missing.data.isEmpty());
}
