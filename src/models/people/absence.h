#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class AbsenceType { holiday, sickness, unpaid, otherLeave };
inline constexpr std::array<const char*, 4> kAbsenceTypeNames = {"holiday", "sickness", "unpaid", "otherLeave"};
inline constexpr std::array<const char*, 4> kAbsenceTypeLabels = {"Holiday", "Sickness", "Unpaid leave", "Other leave"};

// Declined absences stay stored and listed but count nowhere.
enum class AbsenceStatus { requested, approved, declined };
inline constexpr std::array<const char*, 3> kAbsenceStatusNames = {"requested", "approved", "declined"};
inline constexpr std::array<const char*, 3> kAbsenceStatusLabels = {"Requested", "Approved", "Declined"};

// One employee away for a run of calendar days, both ends included. Stored in
// "absences" at its id, written whole. Every operation works on calendar days, whatever
// the clocks do.
struct Absence {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kEmployeeId = QStringLiteral("employeeId");
    static inline const QString kType = QStringLiteral("type");
    static inline const QString kStartDate = QStringLiteral("startDate");
    static inline const QString kEndDate = QStringLiteral("endDate");
    static inline const QString kDays = QStringLiteral("days");
    static inline const QString kHours = QStringLiteral("hours");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kNote = QStringLiteral("note");
    static inline const QString kRecordedByName = QStringLiteral("recordedByName");
    static inline const QString kLastUpdated = QStringLiteral("lastUpdated");

    QString id;
    QString employeeId;
    AbsenceType type = AbsenceType::holiday;
    // The first and the last day away, local midnights.
    QDateTime startDate;
    QDateTime endDate;
    // Working days used, as entered (fractions allowed).
    double days = 0;
    // Hours used: only for staff whose leave is tracked in hours.
    std::optional<double> hours;
    AbsenceStatus status = AbsenceStatus::approved;
    std::optional<QString> note;
    // The staff user who last saved it.
    std::optional<QString> recordedByName;
    QDateTime lastUpdated;

    bool operator==(const Absence&) const = default;

    // A new random id: the one generator of random record ids.
    static QString newId();

    // Calendar days from start to end, both included (0 or less when the end is before
    // the start).
    int calendarDays() const;
    // Whether the date's day lies within the absence, both ends included.
    bool covers(const QDateTime& date) const;
    // The share (0 to 1) of the absence's calendar days inside the period, both ends of
    // both included.
    double fractionInPeriod(const QDateTime& periodStart, const QDateTime& periodEnd) const;
    // An approved holiday.
    bool deductsEntitlement() const { return type == AbsenceType::holiday && status == AbsenceStatus::approved; }

    QString typeLabel() const;
    QString statusLabel() const;

    QVariantMap toMap() const;
    // Missing fields take their defaults: no end the start day, no type a holiday, no
    // status approved, no last update the time now. Days or hours that are not numbers,
    // or a note or recorder that is not text, fail (ravelin::Error).
    static Absence fromMap(const QVariantMap& map);
};

} // namespace ravelin
