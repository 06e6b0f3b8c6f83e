#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

namespace ravelin {

// One weekday's opening hours, in minutes after midnight.
struct DayHours {
    bool isOpen = true;
    int openMinutes = 540;
    int closeMinutes = 1020;

    bool operator==(const DayHours&) const = default;

    QString openLabel() const { return timeLabel(openMinutes); }
    QString closeLabel() const { return timeLabel(closeMinutes); }

    // Two-digit hours, ":", two-digit minutes: 540 → "09:00", 1440 → "24:00".
    static QString timeLabel(int minutes);
};

// Opening hours per weekday (1 = Monday … 7 = Sunday).
struct ShopHoursConfig {
    QMap<int, DayHours> days;
    // Whether the owner has set any day's hours; until then the defaults stand in.
    bool isSet = false;

    bool operator==(const ShopHoursConfig&) const = default;

    // Monday to Saturday 09:00 to 17:00; Sunday closed, with the same times.
    static ShopHoursConfig defaults();

    // Open when the day is open and open ≤ minute of day < close.
    bool isOpenAt(const QDateTime& localTime) const;
    bool isNowInHours() const { return isOpenAt(QDateTime::currentDateTime()); }
    // What the sales monitor polls as open: the hours once set, else all the time (a new
    // shop's hours are not yet its own).
    bool watchedAsOpenAt(const QDateTime& localTime) const { return !isSet || isOpenAt(localTime); }
};

} // namespace ravelin
