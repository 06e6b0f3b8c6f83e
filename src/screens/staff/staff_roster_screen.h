#pragma once

#include "models/people/employee.h"
#include "models/people/roster_shift.h"
#include "state/provider_container.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::staff {

class RosterGrid;
class RosterModel;
class RosterShiftDialog;
class StaffGridBody;
class StaffWeekBar;

// The week's rota ("/staff/roster"): one row per employee the user may see, each day
// with its planned shifts and the days away shaded, the week's planned hours against the
// contract, and the cover of each day. A user who may see everyone's hours taps a cell
// to add or change its first shift and copies the week before; everyone else sees their
// own row read-only.
class StaffRosterScreen : public QWidget {
    Q_OBJECT
public:
    explicit StaffRosterScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::PageHeader* header() const { return header_; }
    StaffWeekBar* weekBar() const { return weekBar_; }
    // "Copy last week"; shown only to a user who may edit.
    QPushButton* copyButton() const { return copy_; }
    QWidget* readOnlyBanner() const { return readOnly_; }
    RosterGrid* grid() const { return grid_; }
    RosterModel* model() const { return model_; }
    QLabel* bodyText() const;
    bool isLoading() const;

    // A tap on a day of an employee opens the shift dialog, for a user who may edit.
    void tapCell(int row, int column);
    // Opens the shift dialog for the person's day and its first shift, and saves or
    // deletes what it gives.
    RosterShiftDialog* editShift(const Employee& employee, const QDateTime& day, const std::optional<RosterShift>& first);
    // Asks to copy the week before onto the week shown, then copies it.
    void copyLastWeek();

private:
    void showBody();
    void showGrid();
    static QCoro::Task<> applyShift(QPointer<StaffRosterScreen> screen, QPointer<RosterShiftDialog> dialog,
        state::ProviderContainer* container, QString employeeId, QDateTime day, std::optional<RosterShift> first);
    static QCoro::Task<> copyAndSay(QPointer<StaffRosterScreen> screen, state::ProviderContainer* container, QDateTime monday);

    state::ProviderContainer& container_;
    ui::PageHeader* header_ = nullptr;
    StaffWeekBar* weekBar_ = nullptr;
    QPushButton* copy_ = nullptr;
    QWidget* readOnly_ = nullptr;
    StaffGridBody* body_ = nullptr;
    RosterModel* model_ = nullptr;
    RosterGrid* grid_ = nullptr;
};

} // namespace ravelin::staff
