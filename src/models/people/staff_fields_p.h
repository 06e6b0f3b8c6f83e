#pragma once

#include "models/stored_fields.h"

#include <QDateTime>
#include <QVariantMap>

#include <optional>

// Readers shared by the staff-time records (time entries, shifts, absences), whose
// documents are read with defaults rather than refused.
namespace ravelin::staff_fields {

// 1 January 1970 at local midnight: where a record whose day cannot be read falls,
// outside every week and year shown.
inline QDateTime localEpoch() { return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime); }

// A date and time stored as text; none when it is missing, not text or unreadable.
inline std::optional<QDateTime> optionalTime(const QVariantMap& map, const QString& key)
{
    const std::optional<QString> text = stored::optionalText(map, key);
    return text ? stored::isoTime(*text) : std::nullopt;
}

// The same, the epoch when it cannot be read.
inline QDateTime timeOrEpoch(const QVariantMap& map, const QString& key)
{
    return optionalTime(map, key).value_or(localEpoch());
}

// Any stored value as text ("" when missing).
inline QString anyText(const QVariantMap& map, const QString& key) { return map.value(key).toString(); }

} // namespace ravelin::staff_fields
