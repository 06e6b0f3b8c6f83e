#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class TimeEntrySource { clockIn, manual };
inline constexpr std::array<const char*, 2> kTimeEntrySourceNames = {"clockIn", "manual"};

// Time one employee worked, counted to one calendar day: from a clock-in at the till or
// typed in by hand. Stored in "time_entries" at its id. An entry is open while it has a
// clock-in and no clock-out; its minutes are 0 until it is closed, and it stays on the
// day it was opened even when closed after midnight.
struct TimeEntry {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kEmployeeId = QStringLiteral("employeeId");
    static inline const QString kDate = QStringLiteral("date");
    static inline const QString kMinutes = QStringLiteral("minutes");
    static inline const QString kSource = QStringLiteral("source");
    static inline const QString kClockInAt = QStringLiteral("clockInAt");
    static inline const QString kClockOutAt = QStringLiteral("clockOutAt");
    static inline const QString kOriginalMinutes = QStringLiteral("originalMinutes");
    static inline const QString kNote = QStringLiteral("note");
    static inline const QString kRecordedByName = QStringLiteral("recordedByName");
    static inline const QString kLastUpdated = QStringLiteral("lastUpdated");

    QString id;
    QString employeeId;
    // The local midnight of the day the time counts to.
    QDateTime date;
    int minutes = 0;
    TimeEntrySource source = TimeEntrySource::manual;
    std::optional<QDateTime> clockInAt;
    std::optional<QDateTime> clockOutAt;
    // What the clock measured before a hand correction.
    std::optional<int> originalMinutes;
    std::optional<QString> note;
    // The staff user who last recorded or changed it.
    std::optional<QString> recordedByName;
    QDateTime lastUpdated;

    bool operator==(const TimeEntry&) const = default;

    bool isOpen() const { return clockInAt.has_value() && !clockOutAt.has_value(); }
    // An open entry's whole minutes from its clock-in to the moment (0 before it); any
    // other entry's minutes.
    int minutesAsOf(const QDateTime& moment) const;
    // A copy closed at the moment: the whole minutes since the clock-in (0 without one,
    // never below 0), recorded by the name given or, with none, by its own recorder.
    TimeEntry closedAt(const QDateTime& moment, const std::optional<QString>& recorder) const;

    // clockOutAt is always written: null while the entry is open.
    QVariantMap toMap() const;
    // Never fails: a missing or unreadable field takes its default (a day that cannot be
    // read the epoch, which falls outside every week shown).
    static TimeEntry fromMap(const QVariantMap& map);
};

} // namespace ravelin
