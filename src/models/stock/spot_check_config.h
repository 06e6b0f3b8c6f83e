#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace ravelin {

// The store-wide settings of the daily spot check: which online-store locations get a
// check, how many items each check holds and on which weekdays (1 = Monday … 7 =
// Sunday) checks are made. Stored as the document "spotCheck" of the store's "config".
struct SpotCheckConfig {
    static constexpr int kDefaultItemCount = 10;
    static constexpr int kMinItemCount = 1;
    static constexpr int kMaxItemCount = 50;
    static inline const QString kEnabledLocationIds = QStringLiteral("enabledLocationIds");
    static inline const QString kItemCount = QStringLiteral("itemCount");
    static inline const QString kEnabledDays = QStringLiteral("enabledDays");

    QStringList enabledLocationIds;
    int itemCount = kDefaultItemCount;
    QList<int> enabledDays{1, 2, 3, 4, 5, 6};
    // Whether the stored document holds enabledDays. Until it does, the days shown are
    // the defaults, and a change must write the whole list: removing one day from a
    // field that is not there would leave none.
    bool daysStored = false;

    bool operator==(const SpotCheckConfig&) const = default;

    // A check is made somewhere: at least one location is enabled.
    bool isEnabled() const { return !enabledLocationIds.isEmpty(); }
    // Today's weekday (the date given, from the clock) is one of the enabled days.
    bool isTodayEnabled(const QDate& today) const { return enabledDays.contains(today.dayOfWeek()); }

    // The count limited to 1..50.
    static int clampedItemCount(qint64 count);

    QVariantMap toMap() const;
    // Absent or unreadable fields keep their defaults; days outside 1..7 are left out
    // and the rest are given in ascending order.
    static SpotCheckConfig fromMap(const QVariantMap& map);
};

} // namespace ravelin
