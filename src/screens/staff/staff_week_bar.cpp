/*
 * Lets the user move the week held in weekStartProvider and shows which one it is. The buttons
 * never touch the label: they write to the provider, and the follow callback redraws the bar from
 * the new value. A week changed elsewhere therefore shows here in the same way.
 */
#include "screens/staff/staff_week_bar.h"

#include "providers/device_providers.h"
#include "providers/people/staff_week_providers.h"
#include "screens/staff/staff_look.h"
#include "utils/calendar_days.h"
#include "widgets/provider_follow.h"
#include "widgets/toolbar_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>

namespace ravelin::staff {

StaffWeekBar::StaffWeekBar(state::ProviderContainer& container, Year year, QWidget* parent)
    : QWidget(parent), container_(container), year_(year)
{
    setObjectName(QStringLiteral("staffWeekBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    previous_ = ui::toolbarButton(QStringLiteral("chevron_left"), QStringLiteral("Previous week"), this);
    previous_->setAccessibleName(QStringLiteral("Previous week"));
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setObjectName(QStringLiteral("weekLabel"));
    setBold(label_);
    next_ = ui::toolbarButton(QStringLiteral("chevron_right"), QStringLiteral("Next week"), this);
    next_->setAccessibleName(QStringLiteral("Next week"));
    thisWeek_ = new QPushButton(QStringLiteral("This week"), this);
    thisWeek_->setFlat(true);
    row->addWidget(previous_);
    row->addWidget(label_);
    row->addWidget(next_);
    row->addWidget(thisWeek_);
    row->addStretch(1);
    connect(previous_, &QToolButton::clicked, this, [this] { step(-7); });
    connect(next_, &QToolButton::clicked, this, [this] { step(7); });
    // The clock is read at the click and not when the bar is built, so a bar left open for days
    // still goes by the current time.
    connect(thisWeek_, &QPushButton::clicked, this,
        [this] { container_.notifier(weekStartProvider).set(container_.read(clockProvider)()); });
    // Comes last because show uses label_ and thisWeek_, which must exist by then.
    ui::follow(this, container_, weekStartProvider, [this](const QDateTime& monday) { show(monday); });
}

QString StaffWeekBar::label() const { return label_->text(); }

QString StaffWeekBar::weekLabel(const QDateTime& monday, const QDateTime& now, Year year)
{
    const QDateTime sunday = CalendarDays::addDays(monday, 6);
    const QLocale& british = britishLocale();
    QString text = british.toString(monday.date(), QStringLiteral("d MMM")) + QStringLiteral(" \u2013 ")
        + british.toString(sunday.date(), QStringLiteral("d MMM"));
    // The Sunday alone decides: a week running from December into January gets the new year's
    // number when seen in December, and none when seen in January.
    if (year == Year::WhenNotCurrent && sunday.date().year() != now.date().year())
        text += QLatin1Char(' ') + QString::number(sunday.date().year());
    return text;
}

void StaffWeekBar::step(int days)
{
    // Each step starts from the provider's current value, so two clicks on "Next week" move on 14
    // days.
    container_.notifier(weekStartProvider).set(CalendarDays::addDays(container_.read(weekStartProvider), days));
}

void StaffWeekBar::show(const QDateTime& monday)
{
    const QDateTime now = container_.read(clockProvider)();
    label_->setText(weekLabel(monday, now, year_));
    // Whole date-times are compared, so the button hides only when the week start equals exactly
    // what mondayOf gives for now, time of day included.
    thisWeek_->setVisible(monday != CalendarDays::mondayOf(now));
}

} // namespace ravelin::staff
