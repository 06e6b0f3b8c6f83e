/*
 * Shows whether the selected staff user is on the clock and records their clock changes. redraw
 * reads the providers afresh and runs when the employee or the open entries change, from the
 * ticker and around a tap. A tap sets busy_ and starts clockAndSay as a detached task, which waits
 * for the notifier, clears busy_ and shows a message. No clocked-in flag steers the taps:
 * openEntry works the state out from the live list each time.
 */
#include "screens/staff/clock_in_button.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/people/staff_hours_notifier.h"
#include "providers/people/staff_visibility_providers.h"
#include "providers/people/staff_week_providers.h"
#include "screens/staff/running_time_ticker.h"
#include "screens/staff/staff_look.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ravelin::staff {

namespace {

constexpr int kIconSize = 22;

// Gives the time in this computer's time zone, or an empty string when there is no moment.
QString clockTimeOf(const std::optional<QDateTime>& moment)
{
    return moment ? moment->toLocalTime().toString(QStringLiteral("HH:mm")) : QString();
}

} // namespace

ClockInButton::ClockInButton(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("clockInButton"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = new QToolButton(this);
    button_->setAutoRaise(true);
    button_->setIconSize(QSize(kIconSize, kIconSize));
    ring_ = new ui::ProgressRing(kIconSize - 4, palette().color(QPalette::Highlight), this);
    ring_->hide();
    row->addWidget(button_);
    row->addWidget(ring_);
    connect(button_, &QToolButton::clicked, this, &ClockInButton::tap);
    ui::follow(this, container_, currentEmployeeProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    ui::follow(this, container_, openTimeEntriesProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    new RunningTimeTicker(this, container_, [this] { redraw(); });
    redraw();
}

// Returns none as well while the list has no value to read. The entry is returned as a copy
// because the list read here is local to the call.
std::optional<TimeEntry> ClockInButton::openEntry() const
{
    const std::optional<Employee> employee = container_.read(currentEmployeeProvider);
    if (!employee)
        return std::nullopt;
    const state::AsyncValue<QList<TimeEntry>> open = container_.read(openTimeEntriesProvider);
    if (const QList<TimeEntry>* listed = open.valueOrNull()) {
        for (const TimeEntry& entry : *listed) {
            if (entry.employeeId == employee->id && entry.isOpen())
                return entry;
        }
    }
    return std::nullopt;
}

void ClockInButton::redraw()
{
    const bool linked = container_.read(currentEmployeeProvider).has_value();
    setVisible(linked);
    button_->setVisible(!busy_);
    ring_->setVisible(busy_);
    button_->setEnabled(!busy_);
    // The whole widget is hidden by now, so the icon and the tooltip can wait until somebody is
    // linked.
    if (!linked)
        return;
    const std::optional<TimeEntry> open = openEntry();
    const bool clockedIn = open.has_value();
    button_->setProperty("clockedIn", clockedIn);
    const QColor colour = clockedIn ? toneForeground(this, StatusTone::good) : palette().color(QPalette::ButtonText);
    button_->setIcon(ui::materialIcon(QStringLiteral("timer"), colour, kIconSize));
    // The time worked is measured up to now, so the tooltip is right only as of the last redraw;
    // the ticker's redraws bring it up to date.
    button_->setToolTip(clockedIn ? QStringLiteral("Clocked in \u2014 ")
                                + hoursAndMinutes(open->minutesAsOf(container_.read(clockProvider)()))
                                + QStringLiteral(". Tap to clock out.")
                                  : QStringLiteral("Clock in"));
}

void ClockInButton::tap()
{
    const std::optional<Employee> employee = container_.read(currentEmployeeProvider);
    // Checked here as well as by disabling the button, since tap is public and can be called
    // without a click.
    if (busy_ || !employee)
        return;
    // Must be set before the task starts. The coroutine runs at once up to its first real wait,
    // and if it finished without waiting, setting the flag afterwards would leave the button busy
    // for good.
    busy_ = true;
    redraw();
    // The direction is settled at the tap, so a list that changes during the wait cannot turn a
    // clock-out into a clock-in.
    platform::startDetached(
        clockAndSay(this, &container_, employee->id, openEntry().has_value()), QStringLiteral("till-clock-button"));
}

// Static, with a guarded pointer and its own copy of the id, because the button may be destroyed
// during the wait. The container is held by plain pointer, so it and its notifier must outlive the
// task.
QCoro::Task<> ClockInButton::clockAndSay(
    QPointer<ClockInButton> button, state::ProviderContainer* container, QString employeeId, bool clockingOut)
{
    StaffHoursNotifier& hours = container->notifier(staffHoursProvider);
    // Read before the wait, so the change is recorded under the user selected at the tap even if
    // another is selected meanwhile.
    const std::optional<AppUser> user = container->read(currentAppUserProvider);
    const std::optional<QString> recorder = user ? std::optional<QString>(user->name) : std::nullopt;
    QString message;
    ui::MessageTone tone = ui::MessageTone::Normal;
    // A std::exception from either call becomes the error message, so the code below still runs
    // and the button is freed.
    try {
        if (clockingOut) {
            const std::optional<TimeEntry> closed = co_await hours.clockOut(employeeId, recorder);
            message = closed ? QStringLiteral("Clocked out at ") + clockTimeOf(closed->clockOutAt) + QStringLiteral(" \u2014 ")
                    + hoursAndMinutes(closed->minutes) + QStringLiteral(" recorded.")
                             : QStringLiteral("You were not clocked in.");
        } else {
            const TimeEntry opened = co_await hours.clockIn(employeeId, recorder);
            message = QStringLiteral("Clocked in at ") + clockTimeOf(opened.clockInAt) + QLatin1Char('.');
        }
    } catch (const std::exception& e) {
        message = QStringLiteral("Could not record the clock change: ") + errorMessage(e);
        tone = ui::MessageTone::Error;
    }
    if (!button)
        co_return;
    button->busy_ = false;
    button->redraw();
    // Asked after the redraw, which hides the widget if the user now selected is linked to nobody;
    // the message is then left out.
    if (button->isVisible())
        ui::showTransientMessage(button, message, tone);
}

} // namespace ravelin::staff
