/*
 * Builds one employee's card top to bottom from a single HolidayCardData: header, entitlement
 * figures, divider, then the year's absences. Everything is laid out once in the constructor, and
 * the class has no way to refresh itself, so changed data needs a new card. The two static helpers
 * derive what the data does not hold directly, the sickness total and the pay for an absence. User
 * actions leave only as signals: recordFor with the employee's id, editAbsence with the tapped
 * absence.
 */
#include "screens/staff/employee_holiday_card.h"

#include "screens/staff/absence_row.h"
#include "screens/staff/holiday_entitlement_row.h"
#include "screens/staff/staff_look.h"
#include "utils/people/weekly_pay_rules.h"
#include "widgets/elided_label.h"
#include "widgets/plain_label.h"
#include "widgets/toolbar_button.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::staff {

// The parameter is moved into data_ before the body runs, so the body must read data_ and never
// data.
EmployeeHolidayCard::EmployeeHolidayCard(HolidayCardData data, QWidget* parent) : QFrame(parent), data_(std::move(data))
{
    setObjectName(QStringLiteral("employeeHolidayCard"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    auto* header = new QHBoxLayout;
    auto* name = new ui::ElidedLabel(data_.employee.name, this);
    name->setObjectName(QStringLiteral("holidayCardName"));
    setBold(name);
    // The stretch of 1 gives the name the spare width and keeps the chip and the button at the
    // right edge.
    header->addWidget(name, 1);
    const auto requested = std::count_if(data_.absences.cbegin(), data_.absences.cend(),
        [](const Absence& absence) { return absence.status == AbsenceStatus::requested; });
    if (requested > 0) {
        toApprove_ = new ToneChip(QString::number(requested) + QStringLiteral(" to approve"), StatusTone::warning, this);
        header->addWidget(toApprove_);
    }
    add_ = ui::toolbarButton(QStringLiteral("add"), ui::plainToolTip(QStringLiteral("Record absence for ") + data_.employee.name), this, 20);
    add_->setAccessibleName(QStringLiteral("Record absence for ") + data_.employee.name);
    connect(add_, &QToolButton::clicked, this, [this] { emit recordFor(data_.employee.id); });
    header->addWidget(add_);
    column->addLayout(header);
    // Sickness is not part of the balance, so it is summed here and handed over separately.
    entitlement_ = new HolidayEntitlementRow(data_.balance, sicknessDays(data_.absences), data_.pay, this);
    column->addWidget(entitlement_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    if (data_.absences.isEmpty()) {
        QLabel* none = mutedLabel(QStringLiteral("Nothing recorded this holiday year"), this);
        none->setObjectName(QStringLiteral("nothingRecorded"));
        column->addWidget(none);
    }
    // Rows follow the order of data_.absences, so rows_[i] shows data_.absences[i].
    for (const Absence& absence : data_.absences) {
        auto* row = new AbsenceRow(absence, payFor(absence, data_.employee, data_.pay), this);
        connect(row, &AbsenceRow::tapped, this, [this](const Absence& tapped) { emit editAbsence(tapped); });
        column->addWidget(row);
        rows_.append(row);
    }
}

// Requested sickness counts too: sickness of 2 days, 1.5 days still requested and 3 days declined
// gives 3.5.
double EmployeeHolidayCard::sicknessDays(const QList<Absence>& absences)
{
    double days = 0;
    for (const Absence& absence : absences) {
        if (absence.type == AbsenceType::sickness && absence.status != AbsenceStatus::declined)
            days += absence.days;
    }
    return days;
}

std::optional<double> EmployeeHolidayCard::payFor(
    const Absence& absence, const Employee& employee, const std::optional<HolidayPayInfo>& pay)
{
    if (absence.type != AbsenceType::holiday || !pay)
        return std::nullopt;
    // The average hours are empty both when there is no average and when the average itself
    // carries no weekly hours.
    return weekly_pay::holidayPayForAbsence(absence.hours,
        pay->average ? pay->average->weeklyHours : std::nullopt, pay->basis, employee.contractedDaysPerWeek,
        pay->weeklyPay, absence.days);
}

} // namespace ravelin::staff
