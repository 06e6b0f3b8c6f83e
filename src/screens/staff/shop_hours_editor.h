#pragma once

#include "models/people/shop_hours_config.h"
#include "state/provider_container.h"

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ravelin::staff {

class StaffTimePicker;

// The shop's opening hours, one row per weekday ("Mon" to "Sun"): an open switch and,
// for an open day, the opening and closing times joined by "–", or "Closed" with the
// times kept. Each change is written at once to the shop-hours setting; a day without
// stored hours shows 09:00 to 17:00.
class ShopHoursEditor : public QWidget {
    Q_OBJECT
public:
    ShopHoursEditor(state::ProviderContainer& container, const QString& title = {}, const QString& description = {},
        QWidget* parent = nullptr);

    struct DayRow {
        QCheckBox* open = nullptr;
        QPushButton* start = nullptr;
        QLabel* dash = nullptr;
        QPushButton* end = nullptr;
        QLabel* closed = nullptr;
    };
    // The row of a weekday, 1 = Monday to 7 = Sunday.
    const DayRow& row(int day) const { return rows_[day - 1]; }

    // A tap on a time chip: opens the time picker at the chip's time and, when a time is
    // picked while the panel is shown, stores it as the day's opening or closing time.
    StaffTimePicker* pick(int day, bool opening);

private:
    void show(const ShopHoursConfig& config);

    state::ProviderContainer& container_;
    QList<DayRow> rows_;
};

} // namespace ravelin::staff
