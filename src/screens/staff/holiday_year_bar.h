#pragma once

#include "state/provider_container.h"
#include "utils/people/holiday_entitlement.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace ravelin::staff {

// The holiday year shown (holidayYearProvider): "Previous holiday year", "Holiday year"
// over its first and last day ("1 Apr 2025 – 31 Mar 2026"), "Next holiday year". A step
// moves the selected date into the year before or after, by calendar days.
class HolidayYearBar : public QWidget {
    Q_OBJECT
public:
    HolidayYearBar(state::ProviderContainer& container, QWidget* parent = nullptr);

    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QString rangeText() const;

private:
    void show(const holiday_entitlement::HolidayYear& year);

    state::ProviderContainer& container_;
    QToolButton* previous_ = nullptr;
    QLabel* range_ = nullptr;
    QToolButton* next_ = nullptr;
};

} // namespace ravelin::staff
