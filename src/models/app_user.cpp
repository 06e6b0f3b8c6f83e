/*
 * Turns a staff record into a key-value map and back, and derives initials from its name. Both
 * directions use the same key constants, so a stored record is read back under the names it was
 * written with.
 */
#include "models/app_user.h"

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString name = QStringLiteral("name");
const QString pinHash = QStringLiteral("pinHash");
const QString roleId = QStringLiteral("roleId");
const QString isActive = QStringLiteral("isActive");
const QString lastUpdated = QStringLiteral("lastUpdated");
} // namespace key
} // namespace

QString AppUser::initials() const
{
    const QString trimmed = name.trimmed();
    // Trimming first keeps the first and last parts from being empty; a double blank inside only
    // adds an empty part between them, so "ann  lee" still gives "AL".
    const QStringList parts = trimmed.split(u' ');
    if (parts.size() < 2)
        return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
    return (parts.first().left(1) + parts.last().left(1)).toUpper();
}

QVariantMap AppUser::toMap() const
{
    QVariantMap map{{key::id, id}, {key::name, name}, {key::pinHash, pinHash}, {key::roleId, roleId},
        {key::isActive, isActive}};
    if (!lastUpdated.isEmpty())
        map.insert(key::lastUpdated, lastUpdated);
    return map;
}

AppUser AppUser::fromMap(const QVariantMap& map, const QString& id)
{
    AppUser user;
    user.id = map.value(key::id).toString();
    // An id held in the map wins; the argument only fills in for a missing or empty one.
    if (user.id.isEmpty())
        user.id = id;
    user.name = map.value(key::name).toString();
    user.pinHash = map.value(key::pinHash).toString();
    user.roleId = map.value(key::roleId).toString();
    // A missing value would convert to false, so the key is looked for first: a record without it
    // counts as active.
    user.isActive = map.contains(key::isActive) ? map.value(key::isActive).toBool() : true;
    user.lastUpdated = map.value(key::lastUpdated).toString();
    return user;
}

} // namespace ravelin
