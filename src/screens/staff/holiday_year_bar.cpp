/*
 * Shows the current holiday year between two buttons that step to its neighbours. The bar keeps no
 * year of its own: a click writes a date to selectedHolidayYearDateProvider, and the label changes
 * only when holidayYearProvider delivers a year to show().
 */
#include "screens/staff/holiday_year_bar.h"

#include "providers/people/holiday_year_providers.h"
#include "screens/staff/staff_look.h"
#include "utils/calendar_days.h"
#include "widgets/provider_follow.h"
#include "widgets/toolbar_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::staff {

HolidayYearBar::HolidayYearBar(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("holidayYearBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    previous_ = ui::toolbarButton(QStringLiteral("chevron_left"), QStringLiteral("Previous holiday year"), this);
    previous_->setAccessibleName(QStringLiteral("Previous holiday year"));
    next_ = ui::toolbarButton(QStringLiteral("chevron_right"), QStringLiteral("Next holiday year"), this);
    next_->setAccessibleName(QStringLiteral("Next holiday year"));
    auto* labels = new QVBoxLayout;
    labels->setSpacing(0);
    labels->addWidget(mutedLabel(QStringLiteral("Holiday year"), this), 0, Qt::AlignHCenter);
    range_ = new QLabel(this);
    range_->setTextFormat(Qt::PlainText);
    range_->setObjectName(QStringLiteral("holidayYearRange"));
    setBold(range_);
    labels->addWidget(range_, 0, Qt::AlignHCenter);
    row->addWidget(previous_);
    row->addLayout(labels);
    row->addWidget(next_);
    row->addStretch(1);
    // The year is read at the moment of the click, so repeated clicks step on from the current
    // one. For 1 Apr 2025 to 31 Mar 2026, going back selects 31 Mar 2025, the last day of the year
    // before.
    connect(previous_, &QToolButton::clicked, this, [this] {
        container_.notifier(selectedHolidayYearDateProvider)
            .set(CalendarDays::addDays(container_.read(holidayYearProvider).start, -1));
    });
    // One day past the end is the first day of the next year, 1 Apr 2026 in the same example.
    connect(next_, &QToolButton::clicked, this, [this] {
        container_.notifier(selectedHolidayYearDateProvider)
            .set(CalendarDays::addDays(container_.read(holidayYearProvider).end, 1));
    });
    // The label has no text until this first calls show().
    ui::follow(this, container_, holidayYearProvider, [this](const holiday_entitlement::HolidayYear& y) { show(y); });
}

QString HolidayYearBar::rangeText() const { return range_->text(); }

// A fixed British locale keeps the month names independent of the system language.
void HolidayYearBar::show(const holiday_entitlement::HolidayYear& year)
{
    const QLocale& british = britishLocale();
    range_->setText(british.toString(year.start.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(" \u2013 ")
        + british.toString(year.end.date(), QStringLiteral("d MMM yyyy")));
}

} // namespace ravelin::staff
