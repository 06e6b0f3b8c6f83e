#pragma once

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The till header's clock-in and clock-out button, made by the area that keeps staff
// time (found in the registry's services); without it the till shows no button.
class TillClockButton {
public:
    virtual ~TillClockButton() = default;
    virtual QWidget* clockButton(state::ProviderContainer& container, QWidget* parent) const = 0;
};

} // namespace ravelin
