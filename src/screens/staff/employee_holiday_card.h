#pragma once

#include "models/people/absence.h"
#include "models/people/employee.h"
#include "models/people/holiday_balance.h"
#include "models/people/weekly_pay.h"

#include <QFrame>
#include <QList>

#include <optional>

class QToolButton;

namespace ravelin::staff {

class AbsenceRow;
class HolidayEntitlementRow;
class ToneChip;

// What one employee's holiday card is drawn from.
struct HolidayCardData {
    Employee employee;
    HolidayBalance balance;
    std::optional<HolidayPayInfo> pay;
    // The employee's absences of the holiday year, newest start first.
    QList<Absence> absences;

    bool operator==(const HolidayCardData&) const = default;
};

// One employee's holiday year: the name with the count of absences to approve and a +
// that records an absence for them, the entitlement row with the sickness days, and the
// year's absences.
class EmployeeHolidayCard : public QFrame {
    Q_OBJECT
public:
    explicit EmployeeHolidayCard(HolidayCardData data, QWidget* parent = nullptr);

    const HolidayCardData& data() const { return data_; }
    // "N to approve"; null while nothing is requested.
    ToneChip* toApproveChip() const { return toApprove_; }
    QToolButton* addButton() const { return add_; }
    HolidayEntitlementRow* entitlementRow() const { return entitlement_; }
    const QList<AbsenceRow*>& rows() const { return rows_; }

    // The days of the sickness absences that are not declined.
    static double sicknessDays(const QList<Absence>& absences);
    // What a holiday pays the employee; none for other types or when it cannot be said.
    static std::optional<double> payFor(const Absence& absence, const Employee& employee, const std::optional<HolidayPayInfo>& pay);

signals:
    void recordFor(const QString& employeeId);
    void editAbsence(const Absence& absence);

private:
    HolidayCardData data_;
    ToneChip* toApprove_ = nullptr;
    QToolButton* add_ = nullptr;
    HolidayEntitlementRow* entitlement_ = nullptr;
    QList<AbsenceRow*> rows_;
};

} // namespace ravelin::staff
