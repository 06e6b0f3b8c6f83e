#pragma once

#include "models/people/absence.h"
#include "models/people/employee.h"
#include "screens/staff/employee_holiday_card.h"
#include "state/provider_container.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::staff {

class AbsenceDialog;
class HolidayYearBar;

// Holiday and absence for one holiday year ("/staff/holiday"): one card per employee the
// user may see, with their entitlement, what is taken, booked and left, their sickness,
// their holiday pay and the year's absences. Anyone who can open the screen records,
// edits and deletes the absences of the employees it lists; only a user who may see
// everyone's hours approves or declines.
class StaffHolidayScreen : public QWidget {
    Q_OBJECT
public:
    explicit StaffHolidayScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::PageHeader* header() const { return header_; }
    HolidayYearBar* yearBar() const { return yearBar_; }
    QWidget* ownHolidayBanner() const { return ownHoliday_; }
    // "Could not read absences: …"; hidden while the absences read.
    QWidget* errorBanner() const { return errorBanner_; }
    QString errorText() const;
    QWidget* emptyState() const { return empty_; }
    QPushButton* recordButton() const { return record_; }
    // The cards shown; a change reaches them a few cards a turn of the event loop.
    const QList<EmployeeHolidayCard*>& cards() const { return cards_; }

    // Opens the absence dialog for a new absence: for that employee alone, or, with none
    // given, for any listed employee with the first preselected.
    AbsenceDialog* recordAbsence(const std::optional<QString>& onlyEmployeeId);
    // Opens the absence dialog on one of the listed absences.
    AbsenceDialog* editAbsence(const Absence& absence);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // One redraw on the next turn of the event loop for the changes of this one, which
    // often come several together.
    void redrawSoon();
    void redraw();
    // Brings the cards to those wanted, a few at a time (see kCardsPerTurn).
    void placeCards();
    void placeRecordButton();
    AbsenceDialog* openDialog(QList<Employee> offered, const QString& employeeId, std::optional<Absence> editing);
    static QCoro::Task<> applyAbsence(QPointer<StaffHolidayScreen> screen, QPointer<AbsenceDialog> dialog,
        state::ProviderContainer* container, std::optional<Absence> before);

    state::ProviderContainer& container_;
    ui::PageHeader* header_ = nullptr;
    HolidayYearBar* yearBar_ = nullptr;
    QWidget* ownHoliday_ = nullptr;
    QWidget* errorBanner_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* cardsColumn_ = nullptr;
    QList<HolidayCardData> wanted_;
    QList<EmployeeHolidayCard*> cards_;
    bool redrawing_ = false;
    // Places the next cards on a later turn.
    QTimer* placing_ = nullptr;
    QPushButton* record_ = nullptr;
};

} // namespace ravelin::staff
