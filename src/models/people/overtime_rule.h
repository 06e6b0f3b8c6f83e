#pragma once

#include <QString>
#include <QVariantMap>

namespace ravelin {

// When overtime starts and what it pays; kept in the payroll settings under "overtime".
struct OvertimeRule {
    static inline const QString kWeeklyThresholdHours = QStringLiteral("weeklyThresholdHours");
    static inline const QString kMultiplier = QStringLiteral("multiplier");
    static inline const QString kEnabled = QStringLiteral("enabled");

    // Hours a week before overtime starts.
    double weeklyThresholdHours = 40;
    // The factor on the day's rate for overtime hours.
    double multiplier = 1.5;
    bool enabled = false;

    bool operator==(const OvertimeRule&) const = default;

    // All three keys.
    QVariantMap toMap() const;
    // Any stored number as a fraction; a missing key takes its default. A value of the
    // wrong kind fails (ravelin::Error).
    static OvertimeRule fromMap(const QVariantMap& map);
};

} // namespace ravelin
