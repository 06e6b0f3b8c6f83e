/*
 * Holds composite index definitions and tells which one a query would still need. Definitions are
 * loaded first, through add or addFile, and pile up in one list; malformed ones raise an Error at
 * that point. missingIndexFor then reduces a query to its equality fields and its ordered fields,
 * and searches the list for a definition of the same collection made of just those. A query
 * without a fitting index is reported by the returned text, not by an exception.
 */
#include "fakes/firestore_indexes.h"

#include "platform/error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace ravelin::fakes {

using platform::Query;

namespace {

// Operators named here put their field among the leading index fields; every other one, NotEqual
// included, counts as a range.
bool isEquality(Query::Op op)
{
    return op == Query::Op::Equal || op == Query::Op::In || op == Query::Op::ArrayContains;
}

QString directionName(Query::Direction d)
{
    return d == Query::Direction::Descending ? QStringLiteral("DESCENDING") : QStringLiteral("ASCENDING");
}

} // namespace

// Entries are appended one by one, so a bad entry throws with those before it already added.
void FirestoreIndexes::add(const QByteArray& indexesJson)
{
    const QJsonDocument doc = QJsonDocument::fromJson(indexesJson);
    if (!doc.isObject() || !doc.object().value(QStringLiteral("indexes")).isArray())
        throw Error(QStringLiteral("The index definitions are not a firestore.indexes.json object"));
    for (const QJsonValue& v : doc.object().value(QStringLiteral("indexes")).toArray()) {
        const QJsonObject json = v.toObject();
        Index index{json.value(QStringLiteral("collectionGroup")).toString(), {}};
        if (index.collectionGroup.isEmpty()
            || json.value(QStringLiteral("queryScope")).toString() == u"COLLECTION_GROUP")
            throw Error(QStringLiteral("An index needs a collection group and the collection scope"));
        for (const QJsonValue& f : json.value(QStringLiteral("fields")).toArray()) {
            const QJsonObject field = f.toObject();
            // A missing "order" stays empty and so matches no ordering direction below.
            index.fields.append(Field{field.value(QStringLiteral("fieldPath")).toString(),
                field.value(QStringLiteral("order")).toString(),
                field.value(QStringLiteral("arrayConfig")).toString() == u"CONTAINS"});
        }
        indexes_.append(index);
    }
}

void FirestoreIndexes::addFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The index definitions %1 cannot be read: %2").arg(path, file.errorString()));
    add(file.readAll());
}

// For status == x, price > 5 and an order by created descending, the equalities are {status} and
// the ordering is created, price, both DESCENDING.
std::optional<QString> FirestoreIndexes::missingIndexFor(const Query& query) const
{
    QSet<QString> equalities;
    QSet<QString> contained;
    QStringList ranged;
    for (const Query::Filter& f : query.filters()) {
        if (f.field == Query::kDocumentId)
            continue;
        if (isEquality(f.op)) {
            equalities.insert(f.field);
            if (f.op == Query::Op::ArrayContains)
                contained.insert(f.field);
        } else if (!ranged.contains(f.field)) {
            ranged.append(f.field);
        }
    }
    QList<Field> ordering;
    std::optional<Query::Direction> last;
    for (const Query::Order& o : query.orders()) {
        // Recorded even for an order that adds no index field, since implicit range fields take
        // the last direction.
        last = o.direction;
        if (o.field != Query::kDocumentId && !equalities.contains(o.field))
            ordering.append(Field{o.field, directionName(o.direction), false});
    }
    // Sorting makes the result independent of the order in which the filters were added.
    std::sort(ranged.begin(), ranged.end());
    for (const QString& field : ranged) {
        const bool ordered
            = std::any_of(ordering.cbegin(), ordering.cend(), [&](const Field& o) { return o.path == field; });
        if (!ordered)
            ordering.append(Field{field, directionName(last.value_or(Query::Direction::Ascending)), false});
    }
    if (ordering.isEmpty() || (equalities.isEmpty() && ordering.size() == 1))
        return std::nullopt;

    // The last path segment: "shops/s1/orders" gives "orders", and a path without a slash stays
    // whole.
    const QString group = query.collection().mid(query.collection().lastIndexOf(u'/') + 1);
    for (const Index& index : indexes_) {
        QList<Field> fields = index.fields;
        if (!fields.isEmpty() && fields.last().path == Query::kDocumentId)
            fields.removeLast();
        // Equal sizes also keep the positions read below within the list.
        if (index.collectionGroup != group || fields.size() != equalities.size() + ordering.size())
            continue;
        // Compared as a set, so the order is free; a path repeated in the index makes the set too
        // small to match.
        QSet<QString> leading;
        bool fits = true;
        for (qsizetype i = 0; i < equalities.size(); ++i) {
            const Field& f = fields.at(i);
            leading.insert(f.path);
            fits = fits && f.contains == contained.contains(f.path);
        }
        for (qsizetype i = 0; i < ordering.size(); ++i) {
            const Field& f = fields.at(equalities.size() + i);
            fits = fits && f.path == ordering.at(i).path && f.order == ordering.at(i).order;
        }
        if (fits && leading == equalities)
            return std::nullopt;
    }
    QStringList wanted;
    for (const QString& e : equalities)
        wanted.append(e + (contained.contains(e) ? QStringLiteral(" CONTAINS") : QStringLiteral(" ASCENDING")));
    // A QSet has no stable order, so the names are sorted to keep the message the same between
    // runs.
    wanted.sort();
    for (const Field& o : ordering)
        wanted.append(o.path + u' ' + o.order);
    return QStringLiteral("The query requires an index. Declare a composite index on %1 with the fields %2.")
        .arg(group, wanted.join(QStringLiteral(", ")));
}

} // namespace ravelin::fakes
