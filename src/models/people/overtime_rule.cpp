/*
 * Converts the overtime rule to and from a stored map; reading begins with a default-constructed
 * rule, so a key that yields no value leaves the struct's own default, such as the multiplier of
 * 1.5.
 */
#include "models/people/overtime_rule.h"

#include "models/stored_fields.h"

namespace ravelin {

QVariantMap OvertimeRule::toMap() const
{
    return {{kWeeklyThresholdHours, weeklyThresholdHours}, {kMultiplier, multiplier}, {kEnabled, enabled}};
}

OvertimeRule OvertimeRule::fromMap(const QVariantMap& map)
{
    OvertimeRule rule;
    rule.weeklyThresholdHours = stored::checkedPounds(map, kWeeklyThresholdHours).value_or(rule.weeklyThresholdHours);
    rule.multiplier = stored::checkedPounds(map, kMultiplier).value_or(rule.multiplier);
    rule.enabled = stored::checkedFlag(map, kEnabled).value_or(rule.enabled);
    return rule;
}

} // namespace ravelin
