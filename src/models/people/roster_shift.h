#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// One planned shift of one employee on one calendar day; a plan only, never recorded
// hours. Stored in "roster_shifts" at its id, written whole.
struct RosterShift {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kEmployeeId = QStringLiteral("employeeId");
    static inline const QString kDate = QStringLiteral("date");
    static inline const QString kStartMinute = QStringLiteral("startMinute");
    static inline const QString kEndMinute = QStringLiteral("endMinute");
    static inline const QString kBreakMinutes = QStringLiteral("breakMinutes");
    static inline const QString kNote = QStringLiteral("note");
    static inline const QString kLastUpdated = QStringLiteral("lastUpdated");

    QString id;
    QString employeeId;
    // The local midnight of the day the shift starts; a shift past midnight stays on it.
    QDateTime date;
    // Minutes after midnight of `date`; a shift that ends the next morning ends at 1440
    // or more (20:00 to 01:00 is 1200 to 1500).
    int startMinute = 0;
    int endMinute = 0;
    // Unpaid.
    int breakMinutes = 0;
    std::optional<QString> note;
    QDateTime lastUpdated;

    bool operator==(const RosterShift&) const = default;

    // End less start less break, 0 when that is negative.
    int plannedMinutes() const;

    QVariantMap toMap() const;
    // Missing fields take their defaults (a day that cannot be read the epoch); a minute
    // field that is not a number, or a note that is not text, fails (ravelin::Error).
    static RosterShift fromMap(const QVariantMap& map);
};

} // namespace ravelin
