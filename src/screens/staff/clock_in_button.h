#pragma once

#include "models/people/time_entry.h"
#include "providers/till_clock_button.h"
#include "state/provider_container.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QToolButton;

namespace ravelin::ui {
class ProgressRing;
}

namespace ravelin::staff {

// The till header's clock: for the staff user selected at the till, linked to an
// employee, a timer that clocks them in or, when they are on the clock (on this device
// or any other), out; it is hidden for a user linked to nobody. While a tap is
// handled a small ring turns in its place and it takes no other tap.
class ClockInButton : public QWidget {
    Q_OBJECT
public:
    explicit ClockInButton(state::ProviderContainer& container, QWidget* parent = nullptr);

    QToolButton* button() const { return button_; }
    bool isBusy() const { return busy_; }
    // The person's open entry as the live list has it; none when they are off the clock.
    std::optional<TimeEntry> openEntry() const;

    // A tap: clocks the person out when on the clock, else in, and says what was recorded.
    void tap();

private:
    void redraw();
    static QCoro::Task<> clockAndSay(
        QPointer<ClockInButton> button, state::ProviderContainer* container, QString employeeId, bool clockingOut);

    state::ProviderContainer& container_;
    QToolButton* button_ = nullptr;
    ui::ProgressRing* ring_ = nullptr;
    bool busy_ = false;
};

// The till's clock button, as the registry's services give it to the till.
class StaffTillClockButton final : public TillClockButton {
public:
    QWidget* clockButton(state::ProviderContainer& container, QWidget* parent) const override
    {
        return new ClockInButton(container, parent);
    }
};

} // namespace ravelin::staff
