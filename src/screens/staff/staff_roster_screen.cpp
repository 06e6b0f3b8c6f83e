/*
 * Shows a week of planned shifts and lets a user who may see everyone's hours change them. The
 * screen keeps no copy of the week: when a followed provider changes, showBody or showGrid reads
 * the current state again and hands it to the model. Editing and copying run as detached
 * coroutines that write through the roster notifier and leave the redraw to the followed
 * providers. They may resume after the screen has gone, so they hold it by QPointer, but they
 * reach the container by plain pointer, so it must outlive them.
 */
#include "screens/staff/staff_roster_screen.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/device_providers.h"
#include "providers/people/absence_providers.h"
#include "providers/people/roster_providers.h"
#include "providers/people/shop_hours_provider.h"
#include "providers/people/staff_visibility_providers.h"
#include "providers/people/staff_week_providers.h"
#include "screens/staff/help/staff_help.h"
#include "screens/staff/roster_grid.h"
#include "screens/staff/roster_model.h"
#include "screens/staff/roster_shift_dialog.h"
#include "screens/staff/staff_grid.h"
#include "screens/staff/staff_look.h"
#include "screens/staff/staff_week_bar.h"
#include "utils/calendar_days.h"
#include "widgets/confirm_action.h"
#include "widgets/dialog_wait.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::staff {

namespace {

QString shortDay(const QDateTime& day) { return britishLocale().toString(day.date(), QStringLiteral("d MMM")); }

} // namespace

StaffRosterScreen::StaffRosterScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("staffRosterScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new ui::PageHeader(QStringLiteral("Roster"), ui::PageHeader::Back::None, this);
    copy_ = new QPushButton(QStringLiteral("Copy last week"), header_);
    copy_->setFlat(true);
    header_->addBarWidget(copy_);
    connect(copy_, &QPushButton::clicked, this, &StaffRosterScreen::copyLastWeek);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showStaffRosterHelp(this); });
    layout->addWidget(header_);
    weekBar_ = new StaffWeekBar(container_, StaffWeekBar::Year::Never, this);
    layout->addWidget(weekBar_);
    readOnly_ = toneBanner(QStringLiteral("visibility"), QStringLiteral("Showing your own shifts, read only."),
        StatusTone::info, this);
    readOnly_->setObjectName(QStringLiteral("rosterReadOnly"));
    auto* banner = new QVBoxLayout;
    banner->setContentsMargins(12, 0, 12, 8);
    banner->addWidget(readOnly_);
    layout->addLayout(banner);

    model_ = new RosterModel(this);
    grid_ = new RosterGrid(model_);
    body_ = new StaffGridBody(grid_, QStringLiteral("rosterBodyText"), this);
    layout->addWidget(body_, 1);
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { tapCell(index.row(), index.column()); });

    // The callbacks below use model_, grid_ and body_, so they are connected only after all three
    // exist.
    ui::follow(this, container_, weekRosterShiftsProvider, [this](const auto&) { showBody(); }, ui::Now::No);
    ui::follow(this, container_, visibleEmployeesProvider, [this](const auto&) { showBody(); }, ui::Now::No);
    // Absences change what the cells show but not whether there is a grid to show, so this refills
    // the model and leaves the loading, error or empty text in place.
    ui::follow(this, container_, absencesByDayProvider, [this](const auto&) { showGrid(); }, ui::Now::No);
    // The copy button and the read-only banner take turns: a change of permission while the screen
    // is open swaps them without building it again.
    ui::follow(this, container_, canSeeAllStaffHoursProvider, [this](bool edit) {
        copy_->setVisible(edit);
        readOnly_->setVisible(!edit);
        showBody();
    });
}

bool StaffRosterScreen::isLoading() const { return body_->isLoading(); }

QLabel* StaffRosterScreen::bodyText() const { return body_->text(); }

void StaffRosterScreen::showBody()
{
    // The order of the cases decides what is reported: loading and errors of the week come before
    // an empty staff list, which is looked at only once the shifts are there.
    const state::AsyncValue<QList<RosterShift>> week = container_.read(weekRosterShiftsProvider);
    if (week.isLoading()) {
        body_->showLoading();
    } else if (!week.isData()) {
        body_->showText(QStringLiteral("Could not load the rota: ") + week.error());
    } else if (container_.read(visibleEmployeesProvider).isEmpty()) {
        body_->showText(QStringLiteral("No active employees to roster. Add them under Finance \u2192 Payroll."));
    } else {
        // The model is filled before the body switches over, so the grid does not appear with the
        // figures of an earlier week.
        showGrid();
        body_->showGrid();
    }
}

void StaffRosterScreen::showGrid()
{
    const state::AsyncValue<QList<RosterShift>> week = container_.read(weekRosterShiftsProvider);
    // The absences callback can get here while the week is loading or has failed. The pointer is
    // then null and the model gets an empty list of shifts.
    const QList<RosterShift>* shifts = week.isData() ? week.valueOrNull() : nullptr;
    model_->show({container_.read(visibleEmployeesProvider), container_.read(weekStartProvider),
        container_.read(clockProvider)().date(), shifts ? *shifts : QList<RosterShift>{},
        container_.read(absencesByDayProvider)});
}

void StaffRosterScreen::tapCell(int row, int column)
{
    // Clicks are connected for every user, so the permission is checked here and not by the grid.
    // The range checks also guard the lookups below: the cover row has no employee, and only
    // columns from firstDay up to, but not including, planned have a day.
    if (!container_.read(canSeeAllStaffHoursProvider) || row < 0 || row >= model_->rowCount() || model_->isCover(row)
        || column < RosterModel::firstDay || column >= RosterModel::planned)
        return;
    const QList<RosterShift> shifts = model_->shiftsAt(row, column);
    // A day with two shifts opens the first in the list, and the second cannot be reached by
    // tapping. An empty day passes nullopt, which makes the dialog's result a new shift.
    editShift(model_->employeeAt(row), model_->dayAt(column),
        shifts.isEmpty() ? std::nullopt : std::optional<RosterShift>(shifts.first()));
}

RosterShiftDialog* StaffRosterScreen::editShift(
    const Employee& employee, const QDateTime& day, const std::optional<RosterShift>& first)
{
    auto* dialog = new RosterShiftDialog(employee.name, day, first, container_.read(shopHoursConfigProvider), this);
    // Started detached, so the dialog can be returned to the caller at once while the coroutine
    // waits for its answer.
    platform::startDetached(applyShift(this, dialog, &container_, employee.id, day, first), QStringLiteral("roster-edit"));
    return dialog;
}

// Static and with its arguments by value, because it outlives the call that starts it: references
// to the employee or the day could dangle by the time the dialog closes.
QCoro::Task<> StaffRosterScreen::applyShift(QPointer<StaffRosterScreen> screen, QPointer<RosterShiftDialog> dialog,
    state::ProviderContainer* container, QString employeeId, QDateTime day, std::optional<RosterShift> first)
{
    // The dialog is a child of the screen and may be destroyed with it during this wait, so the
    // pointer is tested before the result is read.
    co_await ui::awaitDialog(dialog.data());
    if (!dialog)
        co_return;
    const std::optional<ShiftResult> result = dialog->shiftResult();
    dialog->deleteLater();
    // Without a result, or with the screen gone or hidden by now, nothing is written.
    if (!result || !screen || !screen->isVisible())
        co_return;
    RosterNotifier& roster = container->notifier(rosterProvider);
    try {
        if (result->remove) {
            // Removing on a day that had no shift has nothing to delete and ends quietly.
            if (first)
                co_await roster.deleteShift(first->id);
        } else {
            RosterShift shift;
            // A change keeps the id of the shift it began with, while a new shift gets a fresh
            // one.
            shift.id = first ? first->id : platform::uuidV4();
            shift.employeeId = employeeId;
            shift.date = CalendarDays::dayOf(day);
            shift.startMinute = result->startMinute;
            shift.endMinute = result->endMinute;
            shift.breakMinutes = result->breakMinutes;
            shift.lastUpdated = container->read(clockProvider)();
            co_await roster.saveShift(shift);
        }
    } catch (const std::exception& e) {
        // Saving suspends as well, so the screen is tested a second time before a message is put
        // on it.
        if (screen && screen->isVisible())
            ui::showTransientMessage(
                screen, QStringLiteral("Could not save the shift: ") + errorMessage(e), ui::MessageTone::Error);
    }
}

void StaffRosterScreen::copyLastWeek()
{
    // The Monday is taken when the question is asked and carried into the answer, so the copy goes
    // onto the week named in the text even if another week has been chosen in between.
    const QDateTime monday = container_.read(weekStartProvider);
    const QDateTime previous = CalendarDays::addDays(monday, -7);
    ui::confirmAction(this, QStringLiteral("Copy last week?"),
        QStringLiteral("Copies the shifts from the week beginning ") + shortDay(previous)
            + QStringLiteral(" onto the week beginning ") + shortDay(monday)
            + QStringLiteral(".\n\nAnything already rostered on that week will be REPLACED, so nobody ends up "
                             "double-booked. Staff who have left are skipped."),
        QStringLiteral("Copy"), [screen = QPointer<StaffRosterScreen>(this), monday] {
            if (screen && screen->isVisible())
                platform::startDetached(copyAndSay(screen, &screen->container_, monday), QStringLiteral("roster-copy"));
        });
}

QCoro::Task<> StaffRosterScreen::copyAndSay(
    QPointer<StaffRosterScreen> screen, state::ProviderContainer* container, QDateTime monday)
{
    QString message;
    ui::MessageTone tone = ui::MessageTone::Normal;
    try {
        // The count picks the wording: 0 says there was nothing to copy, 1 gives "1 shift copied."
        // and 3 gives "3 shifts copied."
        const int copied = co_await container->notifier(rosterProvider).copyPreviousWeek(monday);
        message = copied == 0 ? QStringLiteral("Nothing to copy \u2014 last week has no shifts.")
                              : QString::number(copied) + QStringLiteral(" shift") + (copied == 1 ? QString() : QStringLiteral("s"))
                + QStringLiteral(" copied.");
    } catch (const std::exception& e) {
        message = QStringLiteral("Could not copy the rota: ") + errorMessage(e);
        tone = ui::MessageTone::Error;
    }
    // Leaving the screen drops only the message. The copy has already finished or failed by this
    // point.
    if (screen && screen->isVisible())
        ui::showTransientMessage(screen, message, tone);
}

} // namespace ravelin::staff
