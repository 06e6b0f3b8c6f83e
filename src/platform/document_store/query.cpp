#include "platform/document_store/query.h"

#include "platform/document_store/document_path.h"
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
    limit_ = count;
    return *this;
}

void Query::validate() const
{
    DocumentPath::requireCollection(collection_);
    for (const Filter& f : filters_) {
        if (f.field.isEmpty())
            throw Error(QStringLiteral("A query filter on %1 names no field").arg(collection_));
        if (f.op == Op::In) {
            if (f.value.metaType() != QMetaType::fromType<QVariantList>())
                throw Error(QStringLiteral("The \"in\" filter on %1 needs a list of values").arg(f.field));
            const qsizetype n = f.value.toList().size();
            if (n == 0 || n > kMaxInValues)
                throw Error(QStringLiteral("The \"in\" filter on %1 takes 1 to %2 values, not %3")
                                .arg(f.field)
                                .arg(kMaxInValues)
                                .arg(n));
        }
    }
    for (const Order& o : orders_) {
        if (o.field.isEmpty())
            throw Error(QStringLiteral("A query ordering on %1 names no field").arg(collection_));
    }
    if (limit_ && *limit_ < 0)
        throw Error(QStringLiteral("A query limit cannot be negative"));
}

} // namespace ravelin::platform
