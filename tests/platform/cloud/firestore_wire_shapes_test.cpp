/*
 * Pins down the JSON exchanged with the cloud database, with no network: typed field values in
 * both directions, commit writes built from a WriteBatch, and structured queries. Most tests are
 * tables whose rows pair an input with the expected JSON, written as a literal. Both sides go
 * through the same parser and printer before they are compared as text, so spacing and key order
 * in a literal do not matter. The write and query tests share one fixed project and database, and
 * put its full resource name into the literals at %1.
 */
#include "platform/cloud/firestore_query_encoder.h"
#include "platform/cloud/firestore_value.h"
#include "platform/cloud/firestore_write_encoder.h"
#include "platform/document_store/field_value.h"
#include "platform/error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ravelin::platform;
using namespace Qt::StringLiterals;

namespace {

// A literal that does not parse gives an empty object rather than an error, so a typing slip in an
// expected text shows up as "{}" in the comparison.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// QJsonObject keeps its keys sorted, so equal objects print the same text whatever order they were
// built in. Array order still counts, which is why the mask paths and transforms below are listed
// in the exact order expected.
std::string compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

const FirestoreNames kNames(u"demo"_s, u"ravelin-eu"_s);
// Must name the same project and database as kNames. It ends in a slash so that a document path
// can be appended directly.
const char* const kRoot = "projects/demo/databases/ravelin-eu/documents/";

} // namespace

TEST(FirestoreWire, ValuesAreSentInTheirTypedForm)
{
    const struct {
        const char* name;
        QVariant value;
        const char* expected;
    } rows[] = {
        {"null", FieldValue::null(), R"({"nullValue":null})"},
        {"bool", true, R"({"booleanValue":true})"},
        {"integer as text", QVariant::fromValue(std::numeric_limits<qint64>::max()),
            R"({"integerValue":"9223372036854775807"})"},
        {"double", 2.5, R"({"doubleValue":2.5})"},
        {"whole double", 5.0, R"({"doubleValue":5})"},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), R"({"doubleValue":"NaN"})"},
        {"minus infinity", -std::numeric_limits<double>::infinity(), R"({"doubleValue":"-Infinity"})"},
        {"negative zero", -0.0, R"({"doubleValue":"-0"})"},
        {"text", u"Glenfarclas ü"_s, R"({"stringValue":"Glenfarclas ü"})"},
        {"bytes", QByteArray("\0\xff", 2), R"({"bytesValue":"AP8="})"},
        {"timestamp in UTC", QDateTime(QDate(2024, 7, 15), QTime(1, 30, 15, 250), QTimeZone("Europe/London")),
            R"({"timestampValue":"2024-07-15T00:30:15.250Z"})"},
        {"empty list", QVariantList{}, R"({"arrayValue":{}})"},
        {"list", QVariantList{1, u"a"_s}, R"({"arrayValue":{"values":[{"integerValue":"1"},{"stringValue":"a"}]}})"},
        {"empty map", QVariantMap{}, R"({"mapValue":{}})"},
        {"map", QVariantMap{{u"gid://x/1"_s, 2}}, R"({"mapValue":{"fields":{"gid://x/1":{"integerValue":"2"}}}})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(compact(FirestoreValue::encode(row.value)), compact(json(row.expected)));
    }
}

TEST(FirestoreWire, ValuesAreReadFromEveryFormTheDatabaseUses)
{
    // The body is wrapped as member "v" because a JSON document must be an object or array at the
    // top, while the value under test may be malformed in either form. It goes through
    // FirestoreValue::parseJson instead of the json helper above, so the parser's handling of
    // numbers is tested along with the decoder.
    const auto read = [](const char* body) {
        return FirestoreValue::decode(
            FirestoreValue::parseJson(QByteArray("{\"v\":") + body + "}").object().value(u"v"_s));
    };
    EXPECT_EQ(read(R"({"integerValue":"-9223372036854775808"})").toLongLong(), std::numeric_limits<qint64>::min());
    // The type is checked as well as the number: a detour through double could lose digits of
    // other large integers while this power of two would survive it.
    EXPECT_EQ(read(R"({"integerValue":"-9223372036854775808"})").typeId(), QMetaType::LongLong);
    EXPECT_EQ(read(R"({"integerValue":42})").toLongLong(), 42);
    // -0.0 and 0.0 compare equal, so only the sign bit can show that the sign was kept.
    EXPECT_TRUE(std::signbit(read(R"({"doubleValue": -0})").toDouble())) << "a number -0 keeps its sign";
    EXPECT_TRUE(std::isinf(read(R"({"doubleValue":"Infinity"})").toDouble()));
    EXPECT_EQ(read(R"({"doubleValue":-0.5})").toDouble(), -0.5);
    EXPECT_EQ(read(R"({"timestampValue":"2024-07-15T00:30:15.250123456Z"})").toDateTime(),
        QDateTime(QDate(2024, 7, 15), QTime(0, 30, 15, 250), QTimeZone::utc()))
        << "nanoseconds are cut to milliseconds";
    // An offset is applied, not ignored: 01:30:15 at +01:00 is 00:30:15 in UTC.
    EXPECT_EQ(read(R"({"timestampValue":"2024-07-15T01:30:15+01:00"})").toDateTime(),
        QDateTime(QDate(2024, 7, 15), QTime(0, 30, 15), QTimeZone::utc()));
    EXPECT_EQ(read(R"({"arrayValue":{}})").toList(), QVariantList());
    EXPECT_EQ(read(R"({"mapValue":{}})").toMap(), QVariantMap());
    // Server times keep what QDateTime would cut off: one microsecond past the second leaves a
    // remainder of 1000 nanoseconds.
    EXPECT_EQ(FirestoreValue::parseServerTime(u"2024-07-15T00:30:15.000001Z"_s).value() % 1'000'000'000, 1000);

    // Each of these must be refused: a type that is not supported, a fraction as an integer, text
    // that is not base64, text that is not a time, two types in one value, and an array where an
    // object belongs.
    for (const char* bad :
        {R"({"referenceValue":"projects/x"})", R"({"integerValue":"1.5"})", R"({"bytesValue":"***"})",
            R"({"timestampValue":"yesterday"})", R"({"stringValue":"a","nullValue":null})", R"([1])"}) {
        SCOPED_TRACE(bad);
        try {
            read(bad);
            ADD_FAILURE() << "read a value that is not one";
        } catch (const ravelin::Error& e) {
            EXPECT_TRUE(e.message().startsWith(u"The cloud database sent a value that cannot be read"_s)) << e.what();
        }
    }
}

// Plain values go to "fields", server-side operations to "updateTransforms", and the mask lists
// which paths the write touches. Field deletions appear in the mask alone, and conditions on the
// document's existence in "currentDocument".
TEST(FirestoreWire, EachKindOfWriteBecomesTheDocumentedCommitWrite)
{
    const QVariant del = FieldValue::deleteField();
    // Each builder must add a write, as the first one in the batch is what gets encoded. The batch
    // is validated before that, so a row also shows that its write is accepted.
    const auto one = [](const std::function<void(WriteBatch&)>& build) {
        WriteBatch b;
        build(b);
        b.validate();
        return encodeWrite(b.writes().front(), kNames);
    };
    const QString doc = QString::fromLatin1(kRoot) + u"things/t1"_s;
    const struct {
        const char* name;
        std::function<void(WriteBatch&)> build;
        QString expected;
        // Whether sending the write a second time gives the same result. An increment of 2 sent
        // twice would add 4, and a create sent again would find the document it had just made.
        bool repeatable;
    } rows[] = {
        {"set replaces the document, transforms after it",
            [](WriteBatch& b) {
                b.set(u"things/t1"_s, {{u"a"_s, 1}, {u"at"_s, FieldValue::serverTimestamp()}});
            },
            uR"({"update":{"name":"%1","fields":{"a":{"integerValue":"1"}}},
              "updateTransforms":[{"fieldPath":"at","setToServerValue":"REQUEST_TIME"}]})"_s,
            true},
        {"create must find no document",
            [](WriteBatch& b) {
                b.create(u"things/t1"_s, {{u"a"_s, true}});
            },
            uR"({"update":{"name":"%1","fields":{"a":{"booleanValue":true}}},"currentDocument":{"exists":false}})"_s,
            false},
        {"merge masks every leaf; a deleted field is masked with no value",
            [del](WriteBatch& b) {
                // A merge goes down to the leaves, so "m" itself is not masked and its other keys
                // survive. "m.gone" is masked without a value, which removes it. The empty map "e"
                // counts as a leaf.
                b.merge(
                    u"things/t1"_s, {{u"m"_s, QVariantMap{{u"x"_s, 1}, {u"gone"_s, del}}}, {u"e"_s, QVariantMap{}}});
            },
            uR"({"update":{"name":"%1","fields":{"e":{"mapValue":{}},"m":{"mapValue":{"fields":{"x":{"integerValue":"1"}}}}}},
              "updateMask":{"fieldPaths":["e","m.gone","m.x"]}})"_s,
            true},
        {"merge of an increment and an array union",
            [](WriteBatch& b) {
                // Both fields are transforms, so nothing is left to mask, yet the empty
                // "updateMask" must still be sent: an update without a mask replaces the whole
                // document.
                b.merge(u"things/t1"_s,
                    {{u"n"_s, FieldValue::increment(qint64(2))}, {u"t"_s, FieldValue::arrayUnion({u"s1"_s})}});
            },
            uR"({"update":{"name":"%1"},"updateMask":{},
              "updateTransforms":[{"fieldPath":"n","increment":{"integerValue":"2"}},
                                  {"fieldPath":"t","appendMissingElements":{"values":[{"stringValue":"s1"}]}}]})"_s,
            false},
        {"merge of named fields masks only those",
            [](WriteBatch& b) {
                // "other" is given but not named, so it is in neither the fields nor the mask.
                // "roles" is masked as a whole instead of as "roles.a", so the stored map is
                // replaced and its other keys go.
                b.mergeFields(u"things/t1"_s, {{u"roles"_s, QVariantMap{{u"a"_s, 5}}}, {u"other"_s, 9}}, {u"roles"_s});
            },
            uR"({"update":{"name":"%1","fields":{"roles":{"mapValue":{"fields":{"a":{"integerValue":"5"}}}}}},
              "updateMask":{"fieldPaths":["roles"]}})"_s,
            true},
        {"update must find the document; odd keys are quoted",
            [del](WriteBatch& b) {
                // The dot in an update key is a path: "printRequest.id" sets "id" inside the map
                // "printRequest" and leaves the rest of that map alone.
                b.update(u"things/t1"_s,
                    {{u"printRequest.id"_s, u"r1"_s}, {u"old"_s, del}, {u"n"_s, FieldValue::arrayRemove({1})}});
            },
            uR"({"update":{"name":"%1","fields":{"printRequest":{"mapValue":{"fields":{"id":{"stringValue":"r1"}}}}}},
              "updateMask":{"fieldPaths":["old","printRequest.id"]},
              "updateTransforms":[{"fieldPath":"n","removeAllFromArray":{"values":[{"integerValue":"1"}]}}],
              "currentDocument":{"exists":true}})"_s,
            false},
        {"merge under keys that are not plain names",
            [](WriteBatch& b) {
                // A path segment that starts with a digit or holds other signs is wrapped in
                // backticks, and a backtick inside it gets a backslash. The literal shows two
                // backslashes because JSON escapes the one that is sent. The keys under "fields"
                // stay unquoted.
                b.merge(u"things/t1"_s, {{u"roles"_s, QVariantMap{{u"gid://s/L`1"_s, u"shop"_s}, {u"7"_s, 1}}}});
            },
            uR"({"update":{"name":"%1","fields":{"roles":{"mapValue":{"fields":{"7":{"integerValue":"1"},
              "gid://s/L`1":{"stringValue":"shop"}}}}}},"updateMask":{"fieldPaths":["roles.`7`","roles.`gid://s/L\\`1`"]}})"_s,
            true},
        {"delete", [](WriteBatch& b) { b.remove(u"things/t1"_s); }, uR"({"delete":"%1"})"_s, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const EncodedWrite encoded = one(row.build);
        const QJsonObject expected = QJsonDocument::fromJson(row.expected.arg(doc).toUtf8()).object();
        // A malformed literal parses to an empty object; stopping here tells a broken row from a
        // wrong encoding.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(compact(encoded.json), compact(expected));
        EXPECT_EQ(encoded.repeatable, row.repeatable);
    }
}

// A single filter stands alone, while several are joined in an AND composite in the order they
// were added. Null and NaN comparisons become unary filters without a value. The document id
// becomes the field "__name__", and its plain ids are expanded to full document references.
TEST(FirestoreWire, QueriesUseTheDocumentedFiltersAndOrders)
{
    using Op = Query::Op;
    const QString root = QString::fromLatin1(kRoot);
    const struct {
        const char* name;
        Query query;
        // Without a value the "limit" member is left out altogether.
        std::optional<int> limit;
        QString expected;
    } rows[] = {
        {"one field filter, ordered and limited",
            Query(u"stores/s1/time_entries"_s)
                .where(u"date"_s, Op::GreaterOrEqual, u"2024-01-01"_s)
                .orderBy(u"date"_s, Query::Direction::Descending),
            30, uR"({"structuredQuery":{"from":[{"collectionId":"time_entries"}],
              "where":{"fieldFilter":{"field":{"fieldPath":"date"},"op":"GREATER_THAN_OR_EQUAL","value":{"stringValue":"2024-01-01"}}},
              "orderBy":[{"field":{"fieldPath":"date"},"direction":"DESCENDING"}],"limit":30}})"_s},
        {"filters joined by and; null and NaN as unary filters",
            Query(u"items"_s)
                .where(u"a.b"_s, Op::Equal, FieldValue::null())
                .where(u"n"_s, Op::NotEqual, std::nan(""))
                .where(u"tags"_s, Op::ArrayContains, u"x"_s)
                .where(u"k"_s, Op::In, QVariantList{1, 2}),
            std::nullopt,
            uR"({"structuredQuery":{"from":[{"collectionId":"items"}],"where":{"compositeFilter":{"op":"AND","filters":[
              {"unaryFilter":{"op":"IS_NULL","field":{"fieldPath":"a.b"}}},
              {"unaryFilter":{"op":"IS_NOT_NAN","field":{"fieldPath":"n"}}},
              {"fieldFilter":{"field":{"fieldPath":"tags"},"op":"ARRAY_CONTAINS","value":{"stringValue":"x"}}},
              {"fieldFilter":{"field":{"fieldPath":"k"},"op":"IN","value":{"arrayValue":{"values":[{"integerValue":"1"},{"integerValue":"2"}]}}}}]}}}})"_s},
        {"the document id compared as references",
            Query(u"bank_ledger"_s)
                .where(Query::kDocumentId, Op::In, QVariantList{u"a"_s, u"b"_s})
                .orderBy(Query::kDocumentId),
            std::nullopt, uR"({"structuredQuery":{"from":[{"collectionId":"bank_ledger"}],
              "where":{"fieldFilter":{"field":{"fieldPath":"__name__"},"op":"IN","value":{"arrayValue":{"values":[
                 {"referenceValue":"%1bank_ledger/a"},{"referenceValue":"%1bank_ledger/b"}]}}}},
              "orderBy":[{"field":{"fieldPath":"__name__"},"direction":"ASCENDING"}]}})"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The arg call fills each %1 in the literal, so both references in the document id row get
        // the full root.
        const QJsonObject expected = QJsonDocument::fromJson(row.expected.arg(root).toUtf8()).object();
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(compact(encodeQuery(row.query, kNames, row.limit)), compact(expected));
    }
    // The parent of a nested collection is the document that holds it. A top-level collection has
    // the documents root as its parent, written without the closing slash that kRoot carries.
    EXPECT_EQ(kNames.parentOfCollection(u"stores/s1/time_entries"_s), root + u"stores/s1"_s);
    EXPECT_EQ(kNames.parentOfCollection(u"users"_s), root.chopped(1));
}
