/*
 * Collects the parts of a document query through chained calls and checks them together at the
 * end. The chained calls only record what they are given, so a bad field, value or limit goes
 * unnoticed until validate() runs. That goes through the collection, the filters, the orders and
 * the limit in turn, and the first problem its checks find ends it with an Error.
 */
#include "platform/document_store/query.h"

#include "platform/document_store/document_path.h"
#include "platform/document_store/field_path.h"
#include "platform/document_store/value_check_p.h"
#include "platform/error.h"

namespace ravelin::platform {

Query& Query::where(QString field, Op op, QVariant value)
{
    filters_.append({std::move(field), op, std::move(value)});
    return *this;
}

Query& Query::orderBy(QString field, Direction direction)
{
    orders_.append({std::move(field), direction});
    return *this;
}

Query& Query::limit(int count)
{
    // A second call replaces the first limit, whereas repeated filters and orders add up.
    limit_ = count;
    return *this;
}

namespace {

void checkField(const QString& field, const QString& collection)
{
    // The document id is matched by this special name, so it skips the splitting and the key
    // checks that field paths go through.
    if (field == Query::kDocumentId)
        return;
    const QString where = QStringLiteral("A query on %1").arg(collection);
    for (const QString& key : FieldPath::split(field, where))
        checkFieldName(key, where);
}

void checkIdValue(const QVariant& value, const QString& collection)
{
    if (value.typeId() != QMetaType::QString)
        throw Error(QStringLiteral("A query on %1 compares document ids with something that is not a text").arg(collection));
    // An id is a single path segment: "a/b" is refused, as is an empty text.
    if (value.toString().isEmpty() || value.toString().contains(u'/'))
        throw Error(QStringLiteral("A query on %1 compares document ids with \"%2\", which is not a document id")
                        .arg(collection, value.toString()));
}

} // namespace

void Query::validate() const
{
    DocumentPath::requireCollection(collection_);
    for (const Filter& f : filters_) {
        checkField(f.field, collection_);
        const QString where = QStringLiteral("The filter on %1 of a query on %2").arg(f.field, collection_);
        if (f.op == Op::In) {
            // The type must be exactly QVariantList; a QStringList is refused here, although
            // toList() could convert it.
            if (f.value.metaType() != QMetaType::fromType<QVariantList>())
                throw Error(QStringLiteral("The \"in\" filter on %1 needs a list of values").arg(f.field));
            const QVariantList values = f.value.toList();
            // Repeated values count towards the maximum, as the list's plain size is compared.
            if (values.isEmpty() || values.size() > kMaxInValues)
                throw Error(QStringLiteral("The \"in\" filter on %1 takes 1 to %2 values, not %3")
                                .arg(f.field)
                                .arg(kMaxInValues)
                                .arg(values.size()));
            for (const QVariant& v : values) {
                checkPlainValue(v, where);
                if (f.field == kDocumentId)
                    checkIdValue(v, collection_);
            }
        } else {
            checkPlainValue(f.value, where);
            if (f.field == kDocumentId)
                checkIdValue(f.value, collection_);
        }
    }
    for (const Order& o : orders_)
        checkField(o.field, collection_);
    // A limit of 0 passes, and a query without a limit skips this check.
    if (limit_ && *limit_ < 0)
        throw Error(QStringLiteral("A query limit cannot be negative"));
}

} // namespace ravelin::platform
