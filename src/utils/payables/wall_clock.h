#pragma once

#include <QDateTime>

namespace ravelin {

// The moment as seconds of the local calendar (days since the epoch's day × 86,400 plus
// the time of day), so that day counts between two moments go by the calendar and a
// change of summer time does not move them, and no zone is consulted for local times.
inline qint64 wallClockSeconds(const QDateTime& moment)
{
    const QDateTime local = moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime();
    return local.date().toJulianDay() * 86400 + local.time().msecsSinceStartOfDay() / 1000;
}

} // namespace ravelin
