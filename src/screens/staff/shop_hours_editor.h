#pragma once

#include "models/people/shop_hours_config.h"
#include "state/provider_container.h"

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QPushButton;

namespace ravelin::staff {

// The shop's opening hours, one row per weekday ("Mon" to "Sun"): an open switch and
// the opening and closing times, each change written at once to the shop-hours
// setting. A day without stored hours shows 09:00 to 17:00.
class ShopHoursEditor : public QWidget {
    Q_OBJECT
public:
    ShopHoursEditor(state::ProviderContainer& container, const QString& title = {}, const QString& description = {},
        QWidget* parent = nullptr);

    struct DayRow {
        QCheckBox* open = nullptr;
        QPushButton* start = nullptr;
        QPushButton* end = nullptr;
    };
    // The row of a weekday, 1 = Monday to 7 = Sunday.
    const DayRow& row(int day) const { return rows_[day - 1]; }

    // Asks for a time in a small dialog with that title; false when it is cancelled.
    static bool pickTime(QWidget* parent, const QString& title, int& minutes);

private:
    void show(const ShopHoursConfig& config);
    void pick(int day, bool opening);

    state::ProviderContainer& container_;
    QList<DayRow> rows_;
};

} // namespace ravelin::staff
