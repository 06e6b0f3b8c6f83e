/*
 * Turns the JSON of the document database's requests into the platform's queries and writes, and
 * carries out a parsed write on a single document held in memory. parseWrite and parseQuery walk
 * the JSON from the top and hand names, field paths, values and filters to the helpers. Bad input
 * ends in a WireError with code 400, and an Error thrown by the platform's decoding or validation
 * is caught and turned into one. The preconditions are only carried along in WireWrite:
 * applyWireWrite does not look at them, so a caller has to check them before applying.
 */
#include "fakes/firestore_wire.h"

#include "platform/cloud/firestore_value.h"
#include "platform/document_store/document_path.h"
#include "platform/document_store/field_path.h"
#include "platform/document_store/write_applier.h"

#include <QJsonArray>

namespace ravelin::fakes {

using namespace platform;

namespace {

// Being noreturn lets callers such as decodeValue end in a call to it without returning a value.
[[noreturn]] void invalid(const QString& message)
{
    throw WireError{400, QStringLiteral("INVALID_ARGUMENT"), message};
}

QVariant decodeValue(const QJsonValue& value)
{
    try {
        return FirestoreValue::decode(value);
    } catch (const Error& e) {
        invalid(e.message());
    }
}

// A missing "values" member reads as an empty array and gives an empty list, not an error.
QVariantList decodeElements(const QJsonValue& array)
{
    QVariantList out;
    for (const QJsonValue& v : array.toObject().value(QStringLiteral("values")).toArray())
        out.append(decodeValue(v));
    return out;
}

// The kind is chosen by which key is present, tested in the order below. A transform with none of
// the known keys is refused, so it cannot be dropped silently from a write.
WireWrite::Transform parseTransform(const QJsonObject& json)
{
    WireWrite::Transform t;
    t.path = parseFieldPath(json.value(QStringLiteral("fieldPath")).toString());
    if (json.contains(QStringLiteral("setToServerValue"))) {
        if (json.value(QStringLiteral("setToServerValue")).toString() != u"REQUEST_TIME")
            invalid(QStringLiteral("Unknown server value"));
        // No operand is stored: the time is supplied later, as the serverTime of applyWireWrite.
        t.transform.kind = FieldTransform::Kind::ServerTimestamp;
    } else if (json.contains(QStringLiteral("increment"))) {
        t.transform.kind = FieldTransform::Kind::Increment;
        t.transform.operand = decodeValue(json.value(QStringLiteral("increment")));
        // Checked while parsing, so that an increment by text, for example, is refused before any
        // document changes.
        const int type = t.transform.operand.typeId();
        if (type != QMetaType::LongLong && type != QMetaType::Double)
            invalid(QStringLiteral("Increment needs a number"));
    } else if (json.contains(QStringLiteral("appendMissingElements"))) {
        t.transform.kind = FieldTransform::Kind::ArrayUnion;
        t.transform.elements = decodeElements(json.value(QStringLiteral("appendMissingElements")));
    } else if (json.contains(QStringLiteral("removeAllFromArray"))) {
        t.transform.kind = FieldTransform::Kind::ArrayRemove;
        t.transform.elements = decodeElements(json.value(QStringLiteral("removeAllFromArray")));
    } else {
        invalid(QStringLiteral("A field transform of a kind this database does not know"));
    }
    return t;
}

// Gives the path inside the database for a full resource name. The name must belong to this
// database and its path must pass as a document's; failing either is a WireError.
QString pathOfName(const QString& name, const FirestoreNames& names)
{
    const std::optional<QString> path = names.pathOf(name);
    if (!path)
        invalid(QStringLiteral("The document name \"%1\" is not in this database").arg(name));
    try {
        DocumentPath::requireDocument(*path);
    } catch (const Error& e) {
        invalid(e.message());
    }
    return *path;
}

// Gives a field as the dotted text that Query uses, with the quoting resolved: "address.`city`"
// becomes "address.city". The document id is returned as it stands, before any path parsing.
QString fieldText(const QJsonValue& reference)
{
    const QString text = reference.toObject().value(QStringLiteral("fieldPath")).toString();
    if (text == Query::kDocumentId)
        return text;
    const QStringList segments = parseFieldPath(text);
    // Joining would lose the boundary: "a.`b.c`" has two segments but would come out as "a.b.c",
    // which reads as three.
    for (const QString& s : segments) {
        if (s.contains(u'.'))
            invalid(QStringLiteral("This fake cannot query a field whose name holds a dot"));
    }
    return segments.join(u'.');
}

Query::Op operatorOf(const QString& op)
{
    static const QHash<QString, Query::Op> ops{
        {QStringLiteral("EQUAL"), Query::Op::Equal},
        {QStringLiteral("NOT_EQUAL"), Query::Op::NotEqual},
        {QStringLiteral("LESS_THAN"), Query::Op::Less},
        {QStringLiteral("LESS_THAN_OR_EQUAL"), Query::Op::LessOrEqual},
        {QStringLiteral("GREATER_THAN"), Query::Op::Greater},
        {QStringLiteral("GREATER_THAN_OR_EQUAL"), Query::Op::GreaterOrEqual},
        {QStringLiteral("IN"), Query::Op::In},
        {QStringLiteral("ARRAY_CONTAINS"), Query::Op::ArrayContains},
    };
    // Checked first because value() on a missing key would return a default operator and run a
    // different query.
    if (!ops.contains(op))
        invalid(QStringLiteral("The filter operator %1 is not supported here").arg(op));
    return ops.value(op);
}

// A document id compared in a filter is a reference to a document of the collection.
QVariant idOf(const QJsonValue& value, const QString& collection, const FirestoreNames& names)
{
    const QString name = value.toObject().value(QStringLiteral("referenceValue")).toString();
    const std::optional<QString> path = names.pathOf(name);
    if (!path || DocumentPath::parentOf(*path) != collection)
        invalid(QStringLiteral("__key__ filter value must be a Key of the queried collection"));
    // The query compares bare ids, so a reference to orders/a1 in the collection orders becomes
    // "a1".
    return DocumentPath::idOf(*path);
}

// Adds a filter tree to the query as a flat list of conditions. This loses nothing because AND is
// the one composite accepted: (a AND (b AND c)) means the same as a, b, c.
void addFilters(Query& query, const QJsonObject& filter, const FirestoreNames& names)
{
    if (filter.contains(QStringLiteral("compositeFilter"))) {
        const QJsonObject composite = filter.value(QStringLiteral("compositeFilter")).toObject();
        if (composite.value(QStringLiteral("op")).toString() != u"AND")
            invalid(QStringLiteral("Only AND filters are supported here"));
        for (const QJsonValue& f : composite.value(QStringLiteral("filters")).toArray())
            addFilters(query, f.toObject(), names);
        return;
    }
    if (filter.contains(QStringLiteral("unaryFilter"))) {
        const QJsonObject unary = filter.value(QStringLiteral("unaryFilter")).toObject();
        const QString op = unary.value(QStringLiteral("op")).toString();
        const QString field = fieldText(unary.value(QStringLiteral("field")));
        // Null and NaN tests become ordinary comparisons with those values. Since NaN == NaN is
        // false in C++, code matching these filters has to treat NaN as a case of its own.
        const QVariant nan = std::numeric_limits<double>::quiet_NaN();
        if (op == u"IS_NULL")
            query.where(field, Query::Op::Equal, FieldValue::null());
        else if (op == u"IS_NOT_NULL")
            query.where(field, Query::Op::NotEqual, FieldValue::null());
        else if (op == u"IS_NAN")
            query.where(field, Query::Op::Equal, nan);
        else if (op == u"IS_NOT_NAN")
            query.where(field, Query::Op::NotEqual, nan);
        else
            invalid(QStringLiteral("Unknown unary operator %1").arg(op));
        return;
    }
    const QJsonObject f = filter.value(QStringLiteral("fieldFilter")).toObject();
    // A missing "fieldFilter" reads as an empty object, so filters of other kinds and empty ones
    // end up here.
    if (f.isEmpty())
        invalid(QStringLiteral("A filter of an unknown kind"));
    const QString field = fieldText(f.value(QStringLiteral("field")));
    const Query::Op op = operatorOf(f.value(QStringLiteral("op")).toString());
    const QJsonValue value = f.value(QStringLiteral("value"));
    if (field != Query::kDocumentId) {
        const QVariant decoded = decodeValue(value);
        // Null tests have their own unary operators on the wire, handled above, so an equality
        // with null is refused.
        if ((op == Query::Op::Equal || op == Query::Op::NotEqual) && isNullValue(decoded))
            invalid(QStringLiteral("Null is compared with IS_NULL or IS_NOT_NULL"));
        query.where(field, op, decoded);
        return;
    }
    if (op != Query::Op::In) {
        query.where(field, op, idOf(value, query.collection(), names));
        return;
    }
    // The array is unwrapped by hand instead of through decodeValue because each element must be a
    // reference into this collection and is stored as its id.
    QVariantList ids;
    for (const QJsonValue& v :
        value.toObject().value(QStringLiteral("arrayValue")).toObject().value(QStringLiteral("values")).toArray())
        ids.append(idOf(v, query.collection(), names));
    query.where(field, op, ids);
}

} // namespace

// Scans once, character by character, and closes a segment at each dot outside backquotes. For
// "a.`b.c`" the first dot ends "a", the second lies inside quotes and is kept, and the end of the
// text closes "b.c".
QStringList parseFieldPath(const QString& text)
{
    QStringList segments;
    QString current;
    bool quoted = false;
    // Tells an empty quoted segment, which is allowed, from nothing at all: "a.``" has two
    // segments, while "a..b" is refused.
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a backslash takes the next character literally, so an escaped
            // backquote does not end the segment. A backslash that ends the text is kept as text,
            // and the open quote then fails below.
            if (c == u'\\' && i + 1 < text.size()) {
                current += text.at(++i);
            } else if (c == u'`') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'`') {
            quoted = true;
            wasQuoted = true;
        } else if (c == u'.') {
            if (current.isEmpty() && !wasQuoted)
                invalid(QStringLiteral("The field path \"%1\" has an empty segment").arg(text));
            segments.append(current);
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    // Catches what the loop cannot see: a quote left open, an empty text, and a dot at the very
    // end, as in "a.".
    if (quoted || (current.isEmpty() && !wasQuoted))
        invalid(QStringLiteral("The field path \"%1\" is not valid").arg(text));
    segments.append(current);
    return segments;
}

// Reads the target and content of a write, then its preconditions, which apply to updates and
// deletes alike. If both keys are present, "delete" is taken and "update" is not read.
WireWrite parseWrite(const QJsonObject& json, const FirestoreNames& names)
{
    WireWrite w;
    if (json.contains(QStringLiteral("delete"))) {
        w.isDelete = true;
        w.path = pathOfName(json.value(QStringLiteral("delete")).toString(), names);
    } else if (json.contains(QStringLiteral("update"))) {
        const QJsonObject doc = json.value(QStringLiteral("update")).toObject();
        w.path = pathOfName(doc.value(QStringLiteral("name")).toString(), names);
        try {
            w.fields = FirestoreValue::decodeFields(doc.value(QStringLiteral("fields")));
        } catch (const Error& e) {
            invalid(e.message());
        }
        if (json.contains(QStringLiteral("updateMask"))) {
            QList<QStringList> mask;
            for (const QJsonValue& p :
                json.value(QStringLiteral("updateMask")).toObject().value(QStringLiteral("fieldPaths")).toArray())
                mask.append(parseFieldPath(p.toString()));
            // Set even when the list is empty, because the two cases differ: an empty mask leaves
            // the existing fields alone, while no mask replaces the whole document.
            w.mask = mask;
        }
        for (const QJsonValue& t : json.value(QStringLiteral("updateTransforms")).toArray())
            w.transforms.append(parseTransform(t.toObject()));
    } else {
        invalid(QStringLiteral("A write must be an update or a delete"));
    }
    // Without "currentDocument" both conditions stay unset. An unset mustExist means no condition,
    // which differs from false.
    const QJsonObject condition = json.value(QStringLiteral("currentDocument")).toObject();
    if (condition.contains(QStringLiteral("exists")))
        w.mustExist = condition.value(QStringLiteral("exists")).toBool();
    if (condition.contains(QStringLiteral("updateTime")))
        w.updateTime = condition.value(QStringLiteral("updateTime")).toString();
    return w;
}

Query parseQuery(const QJsonObject& body, const QString& parent, const FirestoreNames& names)
{
    const QJsonObject structured = body.value(QStringLiteral("structuredQuery")).toObject();
    // Refused instead of ignored: a query run without its offset or cursor would return wrong
    // documents with no sign of it.
    for (const char* unsupported : {"select", "startAt", "endAt", "offset"}) {
        if (structured.contains(QLatin1String(unsupported)))
            invalid(QStringLiteral("This fake does not take \"%1\"").arg(QLatin1String(unsupported)));
    }
    const QJsonArray from = structured.value(QStringLiteral("from")).toArray();
    if (from.size() != 1 || from.at(0).toObject().value(QStringLiteral("allDescendants")).toBool())
        invalid(QStringLiteral("A query reads exactly one collection here"));
    const QString collectionId = from.at(0).toObject().value(QStringLiteral("collectionId")).toString();
    // The documents root as parent means a top-level collection. Otherwise the parent is a
    // document: one at shops/s1 with the collection id "orders" gives "shops/s1/orders".
    const QString collection
        = parent == names.documentsRoot() ? collectionId : pathOfName(parent, names) + u'/' + collectionId;
    Query query(collection);
    if (structured.contains(QStringLiteral("where")))
        addFilters(query, structured.value(QStringLiteral("where")).toObject(), names);
    // The calls follow the order of the array, which decides the sort priority. A direction other
    // than "DESCENDING", or none, sorts ascending.
    for (const QJsonValue& o : structured.value(QStringLiteral("orderBy")).toArray()) {
        const QJsonObject order = o.toObject();
        query.orderBy(fieldText(order.value(QStringLiteral("field"))),
            order.value(QStringLiteral("direction")).toString() == u"DESCENDING" ? Query::Direction::Descending
                                                                                 : Query::Direction::Ascending);
    }
    if (structured.contains(QStringLiteral("limit")))
        query.limit(structured.value(QStringLiteral("limit")).toInt());
    // Runs last, once filters, orders and limit are all in place, so that it judges the finished
    // query.
    try {
        query.validate();
    } catch (const Error& e) {
        invalid(e.message());
    }
    return query;
}

// Changes the document in place, where an empty optional stands for a document that does not
// exist.
QVariantList applyWireWrite(const WireWrite& write, std::optional<QVariantMap>& document, const QDateTime& serverTime)
{
    if (write.isDelete) {
        document.reset();
        return {};
    }
    if (!write.mask) {
        document = write.fields;
    } else {
        // A masked write to a document that does not exist creates it, even if the mask is empty.
        if (!document)
            document.emplace();
        // With the mask a, b and the fields {a: 1}, a document {a: 0, b: 2, c: 3} becomes {a: 1,
        // c: 3}: a is set, b is removed for want of a value, and c is untouched.
        for (const QStringList& path : *write.mask) {
            if (const QVariant* value = FieldPath::find(write.fields, path))
                FieldPath::assign(*document, path, *value);
            else
                FieldPath::erase(*document, path);
        }
    }
    if (write.transforms.isEmpty())
        return {};
    // The transforms as a merge of transform values, which the store's own write code
    // applies at their paths.
    Write transforms{Write::Kind::Merge, write.path, {}, {}};
    for (const WireWrite::Transform& t : write.transforms)
        FieldPath::assign(transforms.data, t.path, QVariant::fromValue(t.transform));
    applyWrite(transforms, document, serverTime);
    // Read after the whole merge, with one entry per transform in the order of the write, so
    // callers can pair them by position. The document is present here because both branches above
    // leave one.
    QVariantList results;
    for (const WireWrite::Transform& t : write.transforms) {
        const QVariant* value = FieldPath::find(*document, t.path);
        results.append(value ? *value : FieldValue::null());
    }
    return results;
}

} // namespace ravelin::fakes
