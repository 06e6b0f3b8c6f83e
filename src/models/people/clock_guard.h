#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// Who is on the clock: one document per employee (document id = the employee's id)
// naming the time entry open now, written in the same batch as that entry, so that two
// devices clocking one person in at the same moment cannot both open an entry. The
// entries themselves keep their stored form.
struct ClockGuard {
    static inline const QString kEmployeeId = QStringLiteral("employeeId");
    static inline const QString kOpenEntryId = QStringLiteral("openEntryId");
    static inline const QString kLastUpdated = QStringLiteral("lastUpdated");

    QString employeeId;
    // The open entry; none while the person is off the clock.
    std::optional<QString> openEntryId;
    QDateTime lastUpdated;

    bool operator==(const ClockGuard&) const = default;

    // openEntryId is always written: null while off the clock.
    QVariantMap toMap() const;
    // Never fails: what cannot be read is absent.
    static ClockGuard fromMap(const QVariantMap& map);
};

} // namespace ravelin
