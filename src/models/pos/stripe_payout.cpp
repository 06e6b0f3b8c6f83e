/*
 * Maps the payout status text to its enum value by exact, case-sensitive comparison, so a spelling
 * such as "Paid" ends as unknown and does not count as forthcoming.
 */
#include "models/pos/stripe_payout.h"

namespace ravelin {

StripePayoutStatus stripePayoutStatusFromWire(const QString& wire)
{
    if (wire == u"paid")
        return StripePayoutStatus::paid;
    if (wire == u"pending")
        return StripePayoutStatus::pending;
    if (wire == u"in_transit")
        return StripePayoutStatus::inTransit;
    if (wire == u"canceled")
        return StripePayoutStatus::canceled;
    if (wire == u"failed")
        return StripePayoutStatus::failed;
    return StripePayoutStatus::unknown;
}

} // namespace ravelin
