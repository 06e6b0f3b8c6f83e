/*
 * Holds a flat list that pairs a record kind with a field storing its ids; a lookup scans it all,
 * so a field added twice is returned twice.
 */
#include "repositories/record_references.h"

namespace ravelin {

void RecordReferences::add(const QString& named, QString collection, QString field)
{
    fields_.append({named, Field{std::move(collection), std::move(field)}});
}

QList<RecordReferences::Field> RecordReferences::naming(const QString& named) const
{
    QList<Field> found;
    for (const auto& [of, field] : fields_) {
        if (of == named)
            found.append(field);
    }
    return found;
}

} // namespace ravelin
