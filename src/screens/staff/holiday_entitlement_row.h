#pragma once

#include "models/people/holiday_balance.h"
#include "models/people/weekly_pay.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace ravelin::staff {

// One employee's standing in the holiday year: their entitlement (or the leave accrued
// from hours worked), what is taken, booked and left, the sickness days, and what a week
// of holiday is worth; each figure a small label over its value.
class HolidayEntitlementRow : public QWidget {
    Q_OBJECT
public:
    HolidayEntitlementRow(const HolidayBalance& balance, double sicknessDays, const std::optional<HolidayPayInfo>& pay,
        QWidget* parent = nullptr);

    // The value shown under a figure's label ("Entitlement", "Left" …); empty when none.
    QString figure(const QString& label) const;
    // The texts of the chips shown, in order.
    QStringList chips() const;
    // The line shown when no entitlement is set; null otherwise.
    QLabel* notSetLine() const { return notSet_; }

private:
    QLabel* notSet_ = nullptr;
};

} // namespace ravelin::staff
