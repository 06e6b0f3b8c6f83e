/*
 * Issues store invites, tests them against a given time and converts them to and from their
 * document. The creation time is written but not read back.
 */
#include "models/accounts/store_invite.h"

#include "models/stored_fields.h"
#include "platform/document_store/field_value.h"

namespace ravelin {

StoreInvite StoreInvite::issue(QString storeId, QString createdBy, const QDateTime& now)
{
    // addDays keeps the clock time in the zone of now, so the conversion to UTC comes after it.
    return {std::move(storeId), std::move(createdBy), now.addDays(kLifetimeDays).toUTC()};
}

bool StoreInvite::isExpiredAt(const QDateTime& now) const
{
    // The expiry moment itself already counts as expired; an invite without an expiry never does.
    return expiresAt && (!expiresAt->isValid() || *expiresAt <= now);
}

QVariantMap StoreInvite::toMap() const
{
    QVariantMap map{
        {kStoreId, storeId}, {kCreatedBy, createdBy}, {kCreatedAt, platform::FieldValue::serverTimestamp()}};
    if (expiresAt)
        map.insert(kExpiresAt, expiresAt->toUTC());
    return map;
}

StoreInvite StoreInvite::fromMap(const QVariantMap& map)
{
    StoreInvite invite{stored::text(map, kStoreId), stored::text(map, kCreatedBy), std::nullopt};
    // Testing for the key separates a document without an expiry from one with an unusable value,
    // which must not pass as unlimited.
    if (const auto it = map.constFind(kExpiresAt); it != map.constEnd())
        invite.expiresAt = it->typeId() == QMetaType::QDateTime ? it->toDateTime() : QDateTime();
    return invite;
}

} // namespace ravelin
