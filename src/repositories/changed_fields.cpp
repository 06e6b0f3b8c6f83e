/*
 * Compares the maps in two passes, one over `after` for new or different fields and one over
 * `before` for fields that are gone: {a: 1, b: 2} to {a: 1, c: 3} gives c: 3 and a deletion of b.
 */
#include "repositories/changed_fields.h"

#include "platform/document_store/field_value.h"
#include "platform/document_store/value_order.h"

namespace ravelin::repository {

QVariantMap changedFields(const QVariantMap& before, const QVariantMap& after)
{
    QVariantMap changes;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        // The end check comes first, since an absent field has no value to dereference.
        if (old == before.cend() || !platform::sameValue(*old, *it))
            changes.insert(it.key(), *it);
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            changes.insert(it.key(), platform::FieldValue::deleteField());
    }
    return changes;
}

} // namespace ravelin::repository
