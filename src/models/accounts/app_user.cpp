/*
 * Converts a staff user to and from a variant map, derives the initials shown for a name, and
 * passes PIN hashing and checking on to platform::PinHash. Reading throws on missing or wrongly
 * typed texts, so a user that comes back has its id, name, PIN hash, role id and a valid save
 * time.
 */
#include "models/accounts/app_user.h"

#include "platform/auth/pin_hash.h"
#include "platform/error.h"

namespace ravelin {

namespace {
QString requiredUserText(const QVariantMap& map, const QString& name)
{
    const QVariant value = map.value(name);
    if (value.metaType() != QMetaType::fromType<QString>())
        throw Error(QStringLiteral("A staff user has no text \"%1\".").arg(name));
    return value.toString();
}
} // namespace

QString AppUser::initials() const
{
    // Trimming first keeps the outer parts non-empty, so doubled spaces inside the name do no
    // harm: " Ana  Maria Lopez " gives "AL".
    const QString trimmed = name.trimmed();
    const QStringList parts = trimmed.split(u' ');
    if (parts.size() < 2)
        return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
    return (parts.first().left(1) + parts.last().left(1)).toUpper();
}

QString AppUser::hashPin(const QString& pin) { return platform::PinHash::make(pin); }

bool AppUser::verifyPin(const QString& pin, const QString& storedHash) { return platform::PinHash::verify(pin, storedHash); }

QVariantMap AppUser::toMap() const
{
    // A local QDateTime is written without an offset, and fromMap parses such text as local time
    // again, so both sides must agree on this form.
    return {{kId, id}, {kName, name}, {kPinHash, pinHash}, {kRoleId, roleId}, {kIsActive, isActive},
        {kLastUpdated, lastUpdated.toLocalTime().toString(Qt::ISODateWithMs)}};
}

AppUser AppUser::fromMap(const QVariantMap& map)
{
    AppUser user;
    user.id = requiredUserText(map, kId);
    user.name = requiredUserText(map, kName);
    user.pinHash = requiredUserText(map, kPinHash);
    user.roleId = requiredUserText(map, kRoleId);
    const QString stamp = requiredUserText(map, kLastUpdated);
    user.lastUpdated = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    if (!user.lastUpdated.isValid())
        throw Error(QStringLiteral("The staff user \"%1\" has an unreadable \"lastUpdated\".").arg(user.name));
    const QVariant active = map.value(kIsActive);
    // A value of another type also reads as active, not just a missing one.
    user.isActive = active.metaType() == QMetaType::fromType<bool>() ? active.toBool() : true;
    return user;
}

} // namespace ravelin
