/*
 * Lists the employees who are clocked in and visible to the user, with the time so far and a
 * button to clock them out. Changes to the open entries or the visible employees lead to
 * rebuild(), which replaces the lines only if their content differs and otherwise leaves it to
 * redraw() to update texts and buttons. entries_, names_ and lines_ run in parallel by index. A
 * clock-out runs as a detached coroutine, with busy_ holding the ids of employees whose request is
 * still under way.
 */
#include "screens/staff/on_the_clock_box.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/people/staff_hours_notifier.h"
#include "providers/people/staff_visibility_providers.h"
#include "providers/people/staff_week_providers.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::staff {

namespace {

// Without a clock-in time the entry's date stands in for it. The start is converted to local time
// for display only.
QString sinceText(const TimeEntry& entry, const QDateTime& now)
{
    const QDateTime clockedIn = entry.clockInAt.value_or(entry.date).toLocalTime();
    return QStringLiteral("since ") + clockedIn.toString(QStringLiteral("HH:mm")) + QStringLiteral("  \u00b7  ")
        + hoursAndMinutes(entry.minutesAsOf(now));
}

std::optional<QString> recorderName(state::ProviderContainer& container)
{
    const std::optional<AppUser> user = container.read(currentAppUserProvider);
    return user ? std::optional<QString>(user->name) : std::nullopt;
}

} // namespace

OnTheClockBox::OnTheClockBox(state::ProviderContainer& container, QWidget* screen, QWidget* parent)
    : ToneBox(StatusTone::good, parent), container_(container), screen_(screen)
{
    setObjectName(QStringLiteral("onTheClockBox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    auto* heading = new QHBoxLayout;
    const QColor colour = toneForeground(this, StatusTone::good);
    auto* icon = new QLabel(this);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("schedule"), 18, colour, devicePixelRatioF()));
    heading->addWidget(icon);
    QLabel* title = ui::boldPlainLabel(QStringLiteral("On the clock now"), this);
    QPalette colours = title->palette();
    colours.setColor(QPalette::WindowText, colour);
    title->setPalette(colours);
    heading->addWidget(title, 1);
    column->addLayout(heading);
    linesLayout_ = new QVBoxLayout;
    column->addLayout(linesLayout_);
    // Needed because the first rebuild() with nobody clocked in finds the empty lists unchanged
    // and returns before it reaches setVisible().
    hide();
    ui::follow(this, container_, openTimeEntriesProvider, [this](const auto&) { rebuild(); }, ui::Now::No);
    ui::follow(this, container_, visibleEmployeesProvider, [this](const auto&) { rebuild(); }, ui::Now::No);
    rebuild();
}

void OnTheClockBox::rebuild()
{
    // The map also acts as the filter: an open entry whose employee is not in it is left out.
    QHash<QString, QString> names;
    for (const Employee& employee : container_.read(visibleEmployeesProvider))
        names.insert(employee.id, employee.name);
    QList<TimeEntry> entries;
    QStringList shownNames;
    const state::AsyncValue<QList<TimeEntry>> open = container_.read(openTimeEntriesProvider);
    if (const QList<TimeEntry>* listed = open.valueOrNull()) {
        for (const TimeEntry& entry : *listed) {
            if (entry.isOpen() && names.contains(entry.employeeId)) {
                entries.append(entry);
                shownNames.append(names.value(entry.employeeId));
            }
        }
    }
    // Keeping the widgets lets a button keep its focus while only the time moves on. Names are
    // compared too, so a renamed employee causes a rebuild.
    if (entries == entries_ && shownNames == names_) {
        redraw();
        return;
    }
    entries_ = entries;
    names_ = shownNames;
    // Deletion is deferred because a rebuild may be running under a signal from one of these rows;
    // hiding them first keeps old lines from showing beside the new ones.
    for (const Line& line : lines_) {
        line.row->hide();
        line.row->deleteLater();
    }
    lines_.clear();
    for (int i = 0; i < entries_.size(); ++i) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        auto* text = new QVBoxLayout;
        // Captured by value below, since entries_ may have been replaced by the time of the click.
        const QString employeeId = entries_[i].employeeId;
        Line line{employeeId, row, ui::boldPlainLabel(names_[i], row), mutedLabel({}, row),
            new QPushButton(QStringLiteral("Clock out"), row)};
        line.name->setObjectName(QStringLiteral("clockedInName"));
        line.since->setObjectName(QStringLiteral("clockedInSince"));
        text->addWidget(line.name);
        text->addWidget(line.since);
        layout->addLayout(text, 1);
        layout->addWidget(line.clockOut, 0, Qt::AlignVCenter);
        connect(line.clockOut, &QPushButton::clicked, this, [this, employeeId] { clockOut(employeeId); });
        linesLayout_->addWidget(row);
        lines_.append(line);
    }
    setVisible(!lines_.isEmpty());
    redraw();
}

void OnTheClockBox::redraw()
{
    // The provider yields a function, hence the second call; one reading serves every line.
    const QDateTime now = container_.read(clockProvider)();
    for (int i = 0; i < lines_.size(); ++i) {
        lines_[i].since->setText(sinceText(entries_[i], now));
        lines_[i].clockOut->setEnabled(!busy_.contains(lines_[i].employeeId));
    }
}

void OnTheClockBox::clockOut(const QString& employeeId)
{
    // Keyed by employee, so others can still be clocked out meanwhile, and the mark survives a
    // rebuild of the lines.
    if (busy_.contains(employeeId))
        return;
    busy_.insert(employeeId);
    redraw();
    platform::startDetached(clockOutAndSay(this, screen_, &container_, employeeId), QStringLiteral("staff-clock-out"));
}

// The parameters are taken by value so that they live in the coroutine across the wait. The box
// and the screen may be destroyed meanwhile and are therefore held as QPointer; the container is a
// plain pointer and must outlive the task.
QCoro::Task<> OnTheClockBox::clockOutAndSay(
    QPointer<OnTheClockBox> box, QPointer<QWidget> screen, state::ProviderContainer* container, QString employeeId)
{
    StaffHoursNotifier& hours = container->notifier(staffHoursProvider);
    QString message;
    ui::MessageTone tone = ui::MessageTone::Normal;
    try {
        // An empty result means there was no open entry to close, which is reported as a normal
        // message and not as an error.
        const std::optional<TimeEntry> closed = co_await hours.clockOut(employeeId, recorderName(*container));
        message = closed ? QStringLiteral("Clocked out \u2014 ") + hoursAndMinutes(closed->minutes) + QStringLiteral(" recorded.")
                         : QStringLiteral("They were not clocked in.");
    } catch (const std::exception& e) {
        message = QStringLiteral("Could not record the clock change: ") + errorMessage(e);
        tone = ui::MessageTone::Error;
    }
    // Reached after success and after a caught exception alike; without it the button would stay
    // disabled.
    if (box) {
        box->busy_.remove(employeeId);
        box->redraw();
    }
    // If the user has left the screen the message is dropped, but the clock-out itself has already
    // been attempted.
    if (screen && screen->isVisible())
        ui::showTransientMessage(screen, message, tone);
}

} // namespace ravelin::staff
