/*
 * Runs queries on one fixed set of documents and compares the ids that come back, order included.
 * writeBottles fills the collection, and each table row pairs a query with its expected ids, so a
 * new case is a new row. Changing a document can therefore alter the expected result of many rows.
 * Two further tests look at the content of a result and at queries that must throw.
 */
#include "platform/document_store/field_value.h"
#include "platform/document_store/store_suite/store_suite.h"

#include <QSize>

using namespace ravelin::platform;
using namespace ravelin::test;
using namespace Qt::StringLiterals;

namespace {

using Op = Query::Op;
// Descending order also reverses ties: b and c both have the value 5, so they come back as c, b.
constexpr auto Desc = Query::Direction::Descending;

// One collection whose field "n" holds a value of every kind, or none.
void writeBottles(WriteBatch& b)
{
    const auto put = [&](const char* id, QVariantMap data) { b.set(u"bottles/"_s + QString::fromLatin1(id), data); };
    put("a", {{u"n"_s, 1}, {u"name"_s, u"Ardbeg"_s}, {u"tags"_s, QVariantList{u"peat"_s, u"islay"_s}},
              {u"meta"_s, QVariantMap{{u"region"_s, u"islay"_s}}}, {u"group"_s, 1}});
    put("b", {{u"n"_s, 5}, {u"name"_s, u"bowmore"_s}, {u"tags"_s, QVariantList{u"islay"_s}},
              {u"meta"_s, QVariantMap{{u"region"_s, u"islay"_s}}}, {u"group"_s, 2}});
    // Equal in value to b's integer 5 but stored as a double, so equality finds both and the id
    // decides their order.
    put("c", {{u"n"_s, 5.0}, {u"name"_s, u"Caol Ila"_s}, {u"group"_s, 1}});
    // Here n is text, which the number 5 must not match. The tags field is plain text too, so
    // array-contains has to pass it over although the text is the same.
    put("d", {{u"n"_s, u"5"_s}, {u"name"_s, u"Dalmore"_s}, {u"tags"_s, u"islay"_s}, {u"group"_s, 2}});
    // A stored null is a value: it sorts first and can be found with ==. Document f below has no n
    // at all and drops out of any ordering by n.
    put("e", {{u"n"_s, FieldValue::null()}, {u"name"_s, u"Edradour"_s}, {u"group"_s, 1}});
    put("f", {{u"name"_s, u"Springbank"_s}, {u"group"_s, 2}});
    // In UTF-8 the first letter starts with a byte above the ASCII range, so this name sorts after
    // all the others.
    put("g", {{u"n"_s, 2.5}, {u"name"_s, u"Ümlaut"_s}, {u"group"_s, 1}});
    // A boolean sorts after null and before the numbers, and number ranges leave it out.
    put("h", {{u"n"_s, true}, {u"group"_s, 2}});
    // As text, 10 would come before 2.5 and 5; it must sort by value.
    put("i", {{u"n"_s, 10}, {u"name"_s, u"Zed"_s}, {u"group"_s, 1}});
    // The capital id comes before the lower-case ones in byte order. The name starts in lower
    // case, so by name this document follows bowmore.
    put("Z", {{u"name"_s, u"capital id"_s}});
    // Lies in a sub-collection, so queries on bottles must not return it even though its n matches
    // some of them.
    b.set(u"bottles/a/notes/x"_s, {{u"n"_s, 1}});
}

QStringList L(std::initializer_list<const char*> ids)
{
    QStringList out;
    for (const char* id : ids)
        out.append(QString::fromLatin1(id));
    return out;
}

Query bottles() { return Query(u"bottles"_s); }

} // namespace

TEST_P(DocumentStoreSuite, QueriesFilterAndOrderAsTheCloudDoes)
{
    commit(writeBottles);
    struct Row {
        const char* name;
        Query query;
        QStringList expected;
    };
    // 28 ids that match nothing, then b and a, make thirty. Putting b first shows that the result
    // follows id order and not the order of the list.
    QVariantList thirtyIds;
    for (int i = 0; i < 28; ++i)
        thirtyIds.append(u"none%1"_s.arg(i));
    thirtyIds.append(u"b"_s);
    thirtyIds.append(u"a"_s);
    // Without orderBy, equality filters return id order, while a range or != sorts by its own
    // field. For n != 5 that gives h (true), a (1), g (2.5), i (10), d (text "5"). A range keeps
    // to the kind of its operand, so n > 1 leaves out the text in d. A limit applies after
    // filtering and sorting: n >= 1 descending is i, c, b, g, a, and the first two are i, c.
    const std::vector<Row> rows{
        {"whole collection in id byte order", bottles(), L({"Z", "a", "b", "c", "d", "e", "f", "g", "h", "i"})},
        {"== on an integer matches the equal double", bottles().where(u"n"_s, Op::Equal, 5), L({"b", "c"})},
        {"== on a double matches the equal integer", bottles().where(u"n"_s, Op::Equal, 5.0), L({"b", "c"})},
        {"== on text", bottles().where(u"n"_s, Op::Equal, u"5"_s), L({"d"})},
        {"== null", bottles().where(u"n"_s, Op::Equal, FieldValue::null()), L({"e"})},
        {"== bool", bottles().where(u"n"_s, Op::Equal, true), L({"h"})},
        {"!= leaves out the equal, null and missing, ordered by the field",
         bottles().where(u"n"_s, Op::NotEqual, 5), L({"h", "a", "g", "i", "d"})},
        {"> keeps to numbers", bottles().where(u"n"_s, Op::Greater, 1), L({"g", "b", "c", "i"})},
        {">=", bottles().where(u"n"_s, Op::GreaterOrEqual, 5), L({"b", "c", "i"})},
        {"<", bottles().where(u"n"_s, Op::Less, 5), L({"a", "g"})},
        {"<=", bottles().where(u"n"_s, Op::LessOrEqual, 5.0), L({"a", "g", "b", "c"})},
        {"range on text keeps to text", bottles().where(u"n"_s, Op::Greater, u"4"_s), L({"d"})},
        {"range on text in byte order", bottles().where(u"name"_s, Op::GreaterOrEqual, u"a"_s),
         L({"b", "Z", "g"})},
        {"two ranges on one field", bottles().where(u"n"_s, Op::Greater, 1).where(u"n"_s, Op::Less, 10),
         L({"g", "b", "c"})},
        {"in by value", bottles().where(u"n"_s, Op::In, QVariantList{1.0, u"5"_s, FieldValue::null()}),
         L({"a", "d", "e"})},
        {"in on document ids, thirty of them", bottles().where(Query::kDocumentId, Op::In, thirtyIds), L({"a", "b"})},
        {"== on the document id", bottles().where(Query::kDocumentId, Op::Equal, u"c"_s), L({"c"})},
        {"array-contains", bottles().where(u"tags"_s, Op::ArrayContains, u"islay"_s), L({"a", "b"})},
        {"nested field", bottles().where(u"meta.region"_s, Op::Equal, u"islay"_s), L({"a", "b"})},
        {"== and == together", bottles().where(u"group"_s, Op::Equal, 2).where(u"tags"_s, Op::ArrayContains, u"islay"_s),
         L({"b"})},
        {"== with a range", bottles().where(u"group"_s, Op::Equal, 1).where(u"n"_s, Op::GreaterOrEqual, 2),
         L({"g", "c", "i"})},
        {"order by a field leaves out documents without it, kinds in order",
         bottles().orderBy(u"n"_s), L({"e", "h", "a", "g", "b", "c", "i", "d"})},
        {"descending order reverses the id tie-break too", bottles().orderBy(u"n"_s, Desc),
         L({"d", "i", "c", "b", "g", "a", "h", "e"})},
        {"text orders by bytes: capitals first, then lower case, then accents", bottles().orderBy(u"name"_s),
         L({"a", "c", "d", "e", "f", "i", "b", "Z", "g"})},
        {"several orderings", bottles().orderBy(u"group"_s).orderBy(u"n"_s, Desc),
         L({"i", "c", "g", "a", "e", "d", "b", "h"})},
        {"order by the document id descending", bottles().where(u"group"_s, Op::Equal, 2).orderBy(Query::kDocumentId, Desc),
         L({"h", "f", "d", "b"})},
        {"limit", bottles().orderBy(u"n"_s).limit(2), L({"e", "h"})},
        {"limit with a filter and descending order",
         bottles().where(u"n"_s, Op::GreaterOrEqual, 1).orderBy(u"n"_s, Desc).limit(2), L({"i", "c"})},
        {"limit zero", bottles().limit(0), QStringList()},
        {"a sub-collection", Query(u"bottles/a/notes"_s), L({"x"})},
        {"a collection with nothing in it", Query(u"empty"_s), QStringList()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ids(row.query), row.expected);
    }
}

TEST_P(DocumentStoreSuite, AQueryResultCarriesTheDocumentsAndAddsEachOne)
{
    commit(writeBottles);
    const QuerySnapshot result = await(store().get(bottles().where(u"n"_s, Op::Equal, 5)));
    ASSERT_EQ(result.documents.size(), 2);
    EXPECT_EQ(result.documents.at(0).path, u"bottles/b"_s);
    EXPECT_TRUE(result.documents.at(0).exists);
    // Index 1 is c: it matched the integer 5, yet its stored double must come back as a double.
    EXPECT_TRUE(identical(result.documents.at(1).data.value(u"n"_s), 5.0));
    // A single get has no earlier result to compare with, so both documents count as added.
    ASSERT_EQ(result.changes.size(), 2);
    EXPECT_EQ(result.changes.at(1).type, DocumentChange::Type::Added);
    EXPECT_EQ(result.changes.at(1).newIndex, 1);
    EXPECT_FALSE(result.metadata.hasPendingWrites);
}

TEST_P(DocumentStoreSuite, QueriesThatCannotRunAreRefused)
{
    // One more than the thirty values accepted above.
    QVariantList thirtyOne;
    for (int i = 0; i < 31; ++i)
        thirtyOne.append(i);
    // Building these queries must not throw, since the table is filled outside any check. The path
    // bottles/a has two segments and so names a document, a..b has an empty middle segment, and -1
    // is just below the limit of zero that is accepted above.
    const std::vector<std::pair<const char*, Query>> rows{
        {"in with 31 values", bottles().where(u"n"_s, Op::In, thirtyOne)},
        {"in without a list", bottles().where(u"n"_s, Op::In, 1)},
        {"a document path", Query(u"bottles/a"_s)},
        {"an empty segment", Query(u"stores//x"_s)},
        {"an empty field path", bottles().orderBy(u"a..b"_s)},
        {"a negative limit", bottles().limit(-1)},
        {"a document id that is not text", bottles().where(Query::kDocumentId, Op::Equal, 5)},
        {"a value of another type", bottles().where(u"n"_s, Op::Equal, QVariant::fromValue(QSize(1, 1)))},
    };
    for (const auto& [name, query] : rows) {
        SCOPED_TRACE(name);
        // The error may come from get() or from await(), as both stand inside the check.
        EXPECT_THROW(await(store().get(query)), ravelin::Error);
    }
}
