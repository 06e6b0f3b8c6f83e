/*
 * Turns the identity of a piece of work into its claim's document id, and a claim into its stored
 * map and back. toMap and fromMap share the same key and state names, so a new field has to be
 * added to both.
 */
#include "models/work_claim.h"

#include "models/stored_fields.h"
#include "platform/ids.h"

namespace ravelin {

QString WorkIdentity::key() const
{
    // The newline keeps the pieces apart: parts "a" and "b" go in as "a\nb", never as "ab". Any
    // change to this text gives the same work a different id, so existing claims would no longer
    // be found under it.
    return platform::uuidV5(QStringLiteral("work-claim/") + work + QLatin1Char('\n') + parts.join(QLatin1Char('\n')));
}

QString WorkClaim::heldText() const
{
    const QString what = label.isEmpty() ? QStringLiteral("This work") : label;
    return QStringLiteral("%1 is being done on %2 (since %3).")
        .arg(what, deviceId, claimedAt.toLocalTime().toString(QStringLiteral("dd/MM HH:mm")));
}

QVariantMap WorkClaim::toMap() const
{
    QVariantMap map{{kWork, work}, {kIdentity, identity}, {kLabel, label}, {kDeviceId, deviceId},
        {kOperationId, operationId}, {kClaimedAt, stored::isoText(claimedAt)}, {kRenewedAt, stored::isoText(renewedAt)},
        {kState, stored::enumName(state, kWorkClaimStateNames)}, {kReachedStore, reachedStore}};
    stored::putDateTime(map, kEndedAt, endedAt);
    stored::putText(map, kTakenOverFrom, takenOverFrom);
    return map;
}

WorkClaim WorkClaim::fromMap(const QVariantMap& map)
{
    WorkClaim claim;
    claim.work = stored::text(map, kWork);
    claim.identity = stored::text(map, kIdentity);
    claim.label = stored::text(map, kLabel);
    claim.deviceId = stored::text(map, kDeviceId);
    claim.operationId = stored::text(map, kOperationId);
    claim.claimedAt = stored::dateTime(map, kClaimedAt);
    // Needs claimedAt read first: without a renewal time, isStale counts from the claim itself.
    claim.renewedAt = stored::optionalDateTime(map, kRenewedAt).value_or(claim.claimedAt);
    claim.state = stored::enumValue(map, kState, kWorkClaimStateNames, State::held);
    claim.endedAt = stored::optionalDateTime(map, kEndedAt);
    // An absent flag reads as true, unlike the field's default of false: the unknown case counts
    // as having reached a store.
    claim.reachedStore = stored::flag(map, kReachedStore, true);
    claim.takenOverFrom = stored::optionalText(map, kTakenOverFrom);
    return claim;
}

} // namespace ravelin
