/*
 * Builds the default week, formats minutes as clock labels and tests a local time against its
 * weekday's hours.
 */
#include "models/people/shop_hours_config.h"

namespace ravelin {

QString DayHours::timeLabel(int minutes)
{
    // Rounds down below zero too, to match the non-negative remainder: -30 gives hour -1 and
    // minute 30.
    const int hours = minutes >= 0 ? minutes / 60 : (minutes - 59) / 60;
    const int rest = ((minutes % 60) + 60) % 60;
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

ShopHoursConfig ShopHoursConfig::defaults()
{
    ShopHoursConfig config;
    for (int day = 1; day <= 7; ++day)
        config.days.insert(day, DayHours{day != 7, 540, 1020});
    return config;
}

bool ShopHoursConfig::isOpenAt(const QDateTime& localTime) const
{
    const auto it = days.constFind(localTime.date().dayOfWeek());
    // A weekday missing from the map counts as closed.
    if (it == days.constEnd() || !it->isOpen)
        return false;
    const int minute = localTime.time().hour() * 60 + localTime.time().minute();
    return it->openMinutes <= minute && minute < it->closeMinutes;
}

} // namespace ravelin
