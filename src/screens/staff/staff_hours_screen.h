#pragma once

#include "models/people/employee.h"
#include "state/provider_container.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;

namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::staff {

class OnTheClockBox;
class StaffGridBody;
class StaffHoursEditDialog;
class StaffHoursGrid;
class StaffHoursModel;
class StaffWeekBar;

// The hours actually worked, a week at a time ("/staff/hours"): the week bar, who is on
// the clock now, one row per employee the user may see with the day's hours over what
// was rostered, the week's total and how it compares with the rota, and a totals row.
// A user who may see everyone's hours taps a day to type its hours.
class StaffHoursScreen : public QWidget {
    Q_OBJECT
public:
    explicit StaffHoursScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::PageHeader* header() const { return header_; }
    StaffWeekBar* weekBar() const { return weekBar_; }
    OnTheClockBox* clockBox() const { return clockBox_; }
    // The "Showing your own hours" box; shown only without the permission.
    QWidget* ownHoursBox() const { return ownHours_; }
    StaffHoursGrid* grid() const { return grid_; }
    StaffHoursModel* model() const { return model_; }
    // The centred text of the body while it shows no grid: an error or the empty state.
    QLabel* bodyText() const;
    bool isLoading() const;

    // A tap on a cell of the grid: a day of an employee opens the hours dialog, for a user
    // who may see everyone's hours; anything else does nothing.
    void tapCell(int row, int column);
    // Opens the hours dialog for the person and day, and stores what it gives.
    StaffHoursEditDialog* editCell(const Employee& employee, const QDateTime& day, double hours);

private:
    void showBody();
    void showGrid();
    void redraw();
    static QCoro::Task<> storeHours(QPointer<StaffHoursScreen> screen, QPointer<StaffHoursEditDialog> dialog,
        state::ProviderContainer* container, QString employeeId, QDateTime day);

    state::ProviderContainer& container_;
    ui::PageHeader* header_ = nullptr;
    StaffWeekBar* weekBar_ = nullptr;
    OnTheClockBox* clockBox_ = nullptr;
    QWidget* ownHours_ = nullptr;
    StaffGridBody* body_ = nullptr;
    StaffHoursModel* model_ = nullptr;
    StaffHoursGrid* grid_ = nullptr;
};

} // namespace ravelin::staff
