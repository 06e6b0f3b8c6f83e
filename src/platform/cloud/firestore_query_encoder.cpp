/*
 * Turns a checked query into the JSON body of a run-query call. encodeQuery builds the collection,
 * filter, order and limit parts in turn; each filter goes through encodeFilter, which picks the
 * unary or the field form, and filterValue encodes the operand of the latter. The functions keep
 * no state and report no errors, so the query must have been validated before.
 */
#include "platform/cloud/firestore_query_encoder.h"

#include "platform/cloud/firestore_value.h"
#include "platform/cloud/firestore_write_encoder.h"
#include "platform/document_store/field_value.h"

#include <QJsonArray>

#include <cmath>

namespace ravelin::platform {

namespace {

// The document id's special name goes out unchanged. Other names are split at the dots, so
// "address.city" is encoded as the two segments address and city.
QJsonObject fieldReference(const QString& field)
{
    return {{QStringLiteral("fieldPath"), field == Query::kDocumentId ? field : encodeFieldPath(field.split(u'.'))}};
}

QString operatorName(Query::Op op)
{
    switch (op) {
    case Query::Op::Equal:
        return QStringLiteral("EQUAL");
    case Query::Op::NotEqual:
        return QStringLiteral("NOT_EQUAL");
    case Query::Op::Less:
        return QStringLiteral("LESS_THAN");
    case Query::Op::LessOrEqual:
        return QStringLiteral("LESS_THAN_OR_EQUAL");
    case Query::Op::Greater:
        return QStringLiteral("GREATER_THAN");
    case Query::Op::GreaterOrEqual:
        return QStringLiteral("GREATER_THAN_OR_EQUAL");
    case Query::Op::In:
        return QStringLiteral("IN");
    case Query::Op::ArrayContains:
        return QStringLiteral("ARRAY_CONTAINS");
    }
    return {};
}

// The type is tested first, so a text that would convert to NaN is not taken for one.
bool isNaN(const QVariant& v)
{
    return v.typeId() == QMetaType::Double && std::isnan(v.toDouble());
}

// Ids are relative to the query's collection: id "n7" in "users/u1/notes" becomes the full name of
// "users/u1/notes/n7".
QJsonObject filterValue(const Query& query, const Query::Filter& f, const FirestoreNames& names)
{
    if (f.field != Query::kDocumentId)
        return FirestoreValue::encode(f.value);
    const auto reference = [&](const QVariant& id) {
        return QJsonObject{
            {QStringLiteral("referenceValue"), names.document(query.collection() + u'/' + id.toString())}};
    };
    if (f.op != Query::Op::In)
        return reference(f.value);
    // In carries a list, so each id becomes a reference of its own.
    QJsonArray values;
    for (const QVariant& id : f.value.toList())
        values.append(reference(id));
    return {{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), values}}}};
}

QJsonObject encodeFilter(const Query& query, const Query::Filter& f, const FirestoreNames& names)
{
    // Equal with null gives IS_NULL and NotEqual with NaN gives IS_NOT_NAN; an ordering comparison
    // keeps the field form whatever its value.
    const bool equality = f.op == Query::Op::Equal || f.op == Query::Op::NotEqual;
    if (equality && (isNullValue(f.value) || isNaN(f.value))) {
        const bool eq = f.op == Query::Op::Equal;
        const QString op = isNullValue(f.value) ? (eq ? QStringLiteral("IS_NULL") : QStringLiteral("IS_NOT_NULL"))
                                                : (eq ? QStringLiteral("IS_NAN") : QStringLiteral("IS_NOT_NAN"));
        return {{QStringLiteral("unaryFilter"),
            QJsonObject{{QStringLiteral("op"), op}, {QStringLiteral("field"), fieldReference(f.field)}}}};
    }
    return {{QStringLiteral("fieldFilter"),
        QJsonObject{{QStringLiteral("field"), fieldReference(f.field)}, {QStringLiteral("op"), operatorName(f.op)},
            {QStringLiteral("value"), filterValue(query, f, names)}}}};
}

} // namespace

QJsonObject encodeQuery(const Query& query, const FirestoreNames& names, std::optional<int> limit)
{
    // The last segment alone goes into the body: "users/u1/notes" gives "notes". Without a slash,
    // lastIndexOf gives -1 and mid(0) keeps the whole name.
    const QString collection = query.collection();
    QJsonObject structured{{QStringLiteral("from"),
        QJsonArray{QJsonObject{{QStringLiteral("collectionId"), collection.mid(collection.lastIndexOf(u'/') + 1)}}}}};

    const QList<Query::Filter>& filters = query.filters();
    // A single filter stands by itself, two or more are joined by AND, and with none "where" is
    // left out.
    if (filters.size() == 1) {
        structured.insert(QStringLiteral("where"), encodeFilter(query, filters.front(), names));
    } else if (filters.size() > 1) {
        QJsonArray all;
        for (const Query::Filter& f : filters)
            all.append(encodeFilter(query, f, names));
        structured.insert(QStringLiteral("where"),
            QJsonObject{{QStringLiteral("compositeFilter"),
                QJsonObject{{QStringLiteral("op"), QStringLiteral("AND")}, {QStringLiteral("filters"), all}}}});
    }
    // The list order matters: the first entry is the main sort key.
    if (!query.orders().isEmpty()) {
        QJsonArray orders;
        for (const Query::Order& o : query.orders()) {
            orders.append(QJsonObject{{QStringLiteral("field"), fieldReference(o.field)},
                {QStringLiteral("direction"),
                    o.direction == Query::Direction::Descending ? QStringLiteral("DESCENDING")
                                                                : QStringLiteral("ASCENDING")}});
        }
        structured.insert(QStringLiteral("orderBy"), orders);
    }
    // With nullopt no limit is sent, even if the query has its own; the caller must pass that one
    // in.
    if (limit)
        structured.insert(QStringLiteral("limit"), *limit);
    return {{QStringLiteral("structuredQuery"), structured}};
}

} // namespace ravelin::platform
