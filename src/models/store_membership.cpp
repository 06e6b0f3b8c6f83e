/*
 * Converts a membership to its document map and back: role and email are always written, the store
 * id and invite only when they are set.
 */
#include "models/store_membership.h"

#include "models/stored_fields.h"

namespace ravelin {

QVariantMap StoreMembership::toMap() const
{
    QVariantMap map{{kRole, role}, {kEmail, email}};
    stored::putText(map, kStoreId, storeId);
    stored::putText(map, kInvite, invite);
    return map;
}

StoreMembership StoreMembership::fromMap(const QVariantMap& map)
{
    return {stored::optionalText(map, kStoreId), stored::text(map, kRole), stored::text(map, kEmail),
        stored::optionalText(map, kInvite)};
}

} // namespace ravelin
