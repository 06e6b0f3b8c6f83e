/*
 * Shows a week of hours below a week bar and the clock box, and lets a permitted user correct a
 * day. Changes of the time entries, the visible employees or the permission go through showBody,
 * which chooses between loading, an error, an explanation and the grid; changes of the minutes or
 * the week start go straight to showGrid, which hands the model a whole week. A click runs from
 * tapCell to editCell, whose detached storeHours waits for the dialog and writes through the
 * notifier. storeHours redraws nothing itself: the grid changes through the followed providers and
 * the ticker.
 */
#include "screens/staff/staff_hours_screen.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/people/roster_providers.h"
#include "providers/people/staff_hours_notifier.h"
#include "providers/people/staff_visibility_providers.h"
#include "providers/people/staff_week_providers.h"
#include "screens/staff/help/staff_help.h"
#include "screens/staff/on_the_clock_box.h"
#include "screens/staff/running_time_ticker.h"
#include "screens/staff/staff_grid.h"
#include "screens/staff/staff_hours_edit_dialog.h"
#include "screens/staff/staff_hours_grid.h"
#include "screens/staff/staff_hours_model.h"
#include "screens/staff/staff_look.h"
#include "screens/staff/staff_week_bar.h"
#include "widgets/dialog_wait.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace ravelin::staff {

StaffHoursScreen::StaffHoursScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("staffHoursScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new ui::PageHeader(QStringLiteral("Hours"), ui::PageHeader::Back::None, this);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showStaffHoursHelp(this); });
    layout->addWidget(header_);
    weekBar_ = new StaffWeekBar(container_, StaffWeekBar::Year::WhenNotCurrent, this);
    layout->addWidget(weekBar_);
    auto* boxes = new QVBoxLayout;
    boxes->setContentsMargins(12, 0, 12, 8);
    boxes->setSpacing(8);
    clockBox_ = new OnTheClockBox(container_, this, this);
    boxes->addWidget(clockBox_);
    ownHours_ = toneBanner(QStringLiteral("person"),
        QStringLiteral("Showing your own hours. Ask an administrator for the \"See everyone's hours\" permission to see "
                       "the whole team."),
        StatusTone::info, this);
    ownHours_->setObjectName(QStringLiteral("ownHoursBox"));
    boxes->addWidget(ownHours_);
    layout->addLayout(boxes);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    model_ = new StaffHoursModel(this);
    grid_ = new StaffHoursGrid(model_);
    body_ = new StaffGridBody(grid_, QStringLiteral("hoursBodyText"), this);
    layout->addWidget(body_, 1);
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { tapCell(index.row(), index.column()); });

    ui::follow(this, container_, weekTimeEntriesProvider, [this](const auto&) { showBody(); }, ui::Now::No);
    ui::follow(this, container_, visibleEmployeesProvider, [this](const auto&) { showBody(); }, ui::Now::No);
    // The other follows pass Now::No and this one does not, so the banner's first state and the
    // first showBody come from here. model_, grid_ and body_ must therefore be built above.
    ui::follow(this, container_, canSeeAllStaffHoursProvider, [this](bool all) {
        ownHours_->setVisible(!all);
        showBody();
    });
    ui::follow(this, container_, weekMinutesByCellProvider, [this](const auto&) { showGrid(); }, ui::Now::No);
    ui::follow(this, container_, weekRosteredByCellProvider, [this](const auto&) { showGrid(); }, ui::Now::No);
    ui::follow(this, container_, weekStartProvider, [this](const auto&) { showGrid(); }, ui::Now::No);
    new RunningTimeTicker(this, container_, [this] { redraw(); });
}

bool StaffHoursScreen::isLoading() const { return body_->isLoading(); }

QLabel* StaffHoursScreen::bodyText() const { return body_->text(); }

// The order of the tests matters: whether there are employees is asked only once the entries have
// been read, so a failed read shows its error and not the advice about missing employees.
void StaffHoursScreen::showBody()
{
    const state::AsyncValue<QList<TimeEntry>> week = container_.read(weekTimeEntriesProvider);
    if (week.isLoading()) {
        body_->showLoading();
    } else if (!week.isData()) {
        body_->showText(QStringLiteral("Could not load hours: ") + week.error());
    } else if (container_.read(visibleEmployeesProvider).isEmpty()) {
        // An empty list has two causes: someone who sees everyone has no employees yet, while
        // someone who sees only their own hours has no linked record.
        body_->showText(container_.read(canSeeAllStaffHoursProvider)
                ? QStringLiteral("No active employees yet. Add them under Finance \u2192 Payroll, where you also set an "
                                 "hourly rate and link a till login.")
                : QStringLiteral("Your till login is not linked to an employee record, so there are no hours to show. "
                                 "An administrator can link it under Finance \u2192 Payroll."));
    } else {
        // The model is filled before the grid appears, so that it does not come up with the cells
        // of an earlier state.
        showGrid();
        body_->showGrid();
    }
}

// The clock is read on each call, so the day marked as today moves on with the first redraw after
// midnight. The values follow the order of the fields of Week; the two minute tables have the same
// type, so swapping them would still compile.
void StaffHoursScreen::showGrid()
{
    model_->show({container_.read(visibleEmployeesProvider), container_.read(weekStartProvider),
        container_.read(clockProvider)().date(), container_.read(weekMinutesByCellProvider),
        container_.read(weekRosteredByCellProvider)});
}

// Calls showGrid and not showBody, so a tick leaves the choice between loading, text and grid as
// it is.
void StaffHoursScreen::redraw()
{
    clockBox_->redraw();
    showGrid();
}

void StaffHoursScreen::tapCell(int row, int column)
{
    // The permission is read at the click, so a change of it counts at once. Only day cells of
    // employee rows go on, which also keeps the totals row away from the lookups below.
    if (!container_.read(canSeeAllStaffHoursProvider) || row < 0 || row >= model_->rowCount() || model_->isTotals(row)
        || column < StaffHoursModel::firstDay || column >= StaffHoursModel::worked)
        return;
    editCell(model_->employeeAt(row), model_->dayAt(column), model_->workedHoursAt(row, column));
}

// Returns while the dialog is still waiting for an answer. storeHours deletes the dialog
// afterwards, so a caller must not.
StaffHoursEditDialog* StaffHoursScreen::editCell(const Employee& employee, const QDateTime& day, double hours)
{
    auto* dialog = new StaffHoursEditDialog(employee.name, day, hours, this);
    platform::startDetached(storeHours(this, dialog, &container_, employee.id, day), QStringLiteral("staff-hours-edit"));
    return dialog;
}

// Static and given guarded pointers and copies, because the screen and the dialog can be destroyed
// while it is suspended. The container is a plain pointer and has to outlive the write.
QCoro::Task<> StaffHoursScreen::storeHours(QPointer<StaffHoursScreen> screen, QPointer<StaffHoursEditDialog> dialog,
    state::ProviderContainer* container, QString employeeId, QDateTime day)
{
    co_await ui::awaitDialog(dialog.data());
    // The dialog is a child of the screen and goes with it, perhaps during the wait.
    if (!dialog)
        co_return;
    // The answer is copied out before deleteLater, since the dialog may be gone after the next
    // suspension.
    const bool accepted = dialog->result() == QDialog::Accepted;
    const double hours = dialog->hours();
    dialog->deleteLater();
    // An accepted answer is dropped when the screen has been hidden or destroyed by now.
    if (!accepted || !screen || !screen->isVisible())
        co_return;
    try {
        co_await container->notifier(staffHoursProvider).setDayHours(day, employeeId, hours);
    } catch (const std::exception& e) {
        // Tested again because the screen may have gone during the write; the failure is then not
        // shown.
        if (screen && screen->isVisible())
            ui::showTransientMessage(
                screen, QStringLiteral("Could not save the hours: ") + errorMessage(e), ui::MessageTone::Error);
    }
}

} // namespace ravelin::staff
