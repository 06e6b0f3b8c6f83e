/*
 * Checks the weekly roster screen from the shift dialog to the stored shifts and back to the grid.
 * A test stores shifts or absences, opens the screen, acts on a cell or dialog, then looks at both
 * the repository and the model, since a save reaches the grid only after the event loop has run.
 * Times are minutes from midnight of the day a shift starts, so an end above 1440 lies on the next
 * morning. Employees fill the rows from 0, columns 1 to 7 are Monday to Sunday, and the last row
 * counts cover.
 */
#include "providers/people/shop_hours_provider.h"
#include "providers/people/staff_week_providers.h"
#include "screens/staff/roster_grid.h"
#include "screens/staff/roster_model.h"
#include "screens/staff/roster_shift_dialog.h"
#include "screens/staff/staff_roster_screen.h"
#include "screens/staff/staff_screen_devices.h"
#include "screens/staff/staff_time_picker.h"
#include "screens/staff/staff_week_bar.h"
#include "support/wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <algorithm>

using namespace ravelin;
using namespace ravelin::staff;
using namespace ravelin::staff_screens;
using test::await;
using test::processUntil;

namespace {

// Columns 1 and 2 of the week the screen opens on.
const QDateTime kRotaMonday = at(2025, 6, 2);
const QDateTime kRotaTuesday = at(2025, 6, 3);

class RosterScreen : public ::testing::Test {
protected:
    // Returns once loading has ended, though employees and shifts may still arrive separately.
    // Tests therefore wait for the cells they are about to use.
    StaffRosterScreen* open(StaffScreenDevices::Device& device)
    {
        auto* screen = StaffScreenDevices::show<StaffRosterScreen>(device);
        EXPECT_TRUE(processUntil([&] { return !screen->isLoading(); }, 10000));
        return screen;
    }
    // Both overloads wait for the save to finish. Storing a shift under an existing id replaces
    // it, even when the employee differs.
    void store(const RosterShift& shift) { await(devices.repository().saveRosterShift(shift)); }
    void store(const Absence& absence) { await(devices.repository().saveAbsence(absence)); }
    // Reads the repository and not the model, so it proves what was saved. It covers 2 to 8 June
    // whatever week the screen shows, and sorts by id so that checks do not depend on the order of
    // the read.
    QList<RosterShift> storedWeek()
    {
        QList<RosterShift> shifts = await(devices.repository().getRosterShifts(kRotaMonday, at(2025, 6, 8))).records;
        std::sort(shifts.begin(), shifts.end(), [](const RosterShift& a, const RosterShift& b) { return a.id < b.id; });
        return shifts;
    }
    // A device that may edit the whole team, with Ann, Bea and Cy in rows 0 to 2 and therefore
    // cover in row 3. The login belongs to none of them.
    StaffScreenDevices::Device& manager()
    {
        auto& device = devices.add(StaffScreenDevices::kEveryone);
        devices.employ(device, {hourlyEmployee("e1", "Ann"), hourlyEmployee("e2", "Bea"), hourlyEmployee("e3", "Cy")});
        StaffScreenDevices::select(device, tillLogin("u9", "Cal"));
        return device;
    }
    // Waits for the dialog to appear and hands it back, so opening and using it fit in one
    // expression. A null pointer fails the expectation without being dereferenced and is returned
    // as it came.
    static RosterShiftDialog* shown(RosterShiftDialog* dialog)
    {
        EXPECT_TRUE(dialog && processUntil([&] { return dialog->isVisible(); }));
        return dialog;
    }

    StaffScreenDevices devices;
};

// Shop hours only suggest the times of a new shift. A closed day adds a notice but must not stop
// the save.
TEST_F(RosterScreen, ANewShiftStartsAtTheDaysShopHoursAndSavesOnAClosedDay)
{
    auto& device = manager();
    ShopHoursConfigNotifier& hours = device.container->notifier(shopHoursConfigProvider);
    // Day 7 is Sunday, and 600 and 960 are 10:00 and 16:00. The times stay set while the day is
    // closed, and the dialog still offers them.
    hours.setDayOpen(7, false);
    hours.setDayStart(7, 600);
    hours.setDayEnd(7, 960);
    StaffRosterScreen* screen = open(device);
    const QDateTime sunday = at(2025, 6, 8);

    // The week's shifts and the employees load apart: the grid has rows once both are in.
    ASSERT_TRUE(processUntil([&] { return screen->model()->rowCount() > 0 && !screen->grid()->cellRect(0, 7).isEmpty(); }));
    // Clicks Ann's empty Sunday, so the dialog opens for a new shift.
    QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, screen->grid()->cellRect(0, 7).center());
    auto* dialog = screen->findChild<RosterShiftDialog*>();
    ASSERT_NE(dialog, nullptr);
    shown(dialog);
    ASSERT_NE(dialog->closedLine(), nullptr);
    EXPECT_EQ(dialog->closedLine()->text(), "The shop is set as closed on this day (Settings → Shop).");
    EXPECT_EQ(dialog->startField()->text(), "10:00");
    EXPECT_EQ(dialog->endField()->text(), "16:00");
    EXPECT_EQ(dialog->deleteButton(), nullptr) << "no Delete for an empty cell";
    dialog->saveButton()->click();
    // The save runs after the click returns, so the repository is polled until the shift is there.
    ASSERT_TRUE(processUntil([&] { return storedWeek().size() == 1; }));
    const RosterShift saved = storedWeek()[0];
    EXPECT_EQ(saved.employeeId, "e1");
    EXPECT_EQ(saved.date, sunday);
    EXPECT_EQ(saved.startMinute, 600);
    EXPECT_EQ(saved.endMinute, 960);
    EXPECT_EQ(saved.breakMinutes, 0);
    EXPECT_FALSE(saved.note);
    EXPECT_TRUE(processUntil([&] { return screen->model()->cell(0, 7).shifts.size() == 1; }));
    EXPECT_EQ(screen->model()->cell(0, 7).shifts[0].times, "10:00–16:00");

    // Passing no shift asks for a new one. Monday is an open day, so there is no closed notice and
    // the times are that day's own, 09:00 to 17:00.
    auto* weekday = shown(screen->editShift(hourlyEmployee("e2", "Bea"), kRotaMonday, std::nullopt));
    EXPECT_EQ(weekday->closedLine(), nullptr);
    EXPECT_EQ(weekday->startField()->text(), "09:00");
    EXPECT_EQ(weekday->endField()->text(), "17:00");
    weekday->cancelButton()->click();
}

// An end at or before the start is taken as the next day, and the shift stays whole under the date
// it began.
TEST_F(RosterScreen, AShiftPastMidnightFinishesTheNextMorningOnTheDayItStarted)
{
    auto& device = manager();
    StaffRosterScreen* screen = open(device);
    auto* dialog = shown(screen->editShift(hourlyEmployee("e1", "Ann"), kRotaMonday, std::nullopt));
    // Goes through the time picker as a user would; accepting it must write the time back into the
    // dialog.
    StaffTimePicker* picker = dialog->pickStart();
    ASSERT_TRUE(processUntil([&] { return picker->isVisible(); }));
    picker->timeEdit()->setTime(QTime(20, 0));
    picker->accept();
    // 60 is 01:00, which is before the 20:00 start of 1200, so a day is added: 60 + 1440 = 1500.
    // The plan is then 1500 − 1200 = 300 minutes, 5.00 h.
    dialog->setEnd(60);
    EXPECT_EQ(dialog->startField()->text(), "20:00");
    EXPECT_EQ(dialog->endMinute(), 1500);
    EXPECT_EQ(dialog->plannedLine()->text(), "Planned: 5.00h  ·  finishes the next morning");
    // 300 − 30 leaves 270 minutes, 4.50 h, and the line follows while the user types.
    dialog->breakField()->setText("30");
    EXPECT_EQ(dialog->plannedLine()->text(), "Planned: 4.50h  ·  finishes the next morning");
    dialog->breakField()->setText("3x");
    EXPECT_EQ(dialog->plannedLine()->text(), "Planned: 5.00h  ·  finishes the next morning") << "a break that does not read counts 0";
    // An unreadable break would make the save refuse, so the field is emptied first; blank means
    // no break.
    dialog->breakField()->clear();
    dialog->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return storedWeek().size() == 1; }));
    EXPECT_EQ(storedWeek()[0].startMinute, 1200);
    EXPECT_EQ(storedWeek()[0].endMinute, 1500);
    EXPECT_EQ(storedWeek()[0].date, kRotaMonday);
    EXPECT_TRUE(processUntil([&] { return screen->model()->cell(0, 1).shifts.size() == 1; }));
    EXPECT_EQ(screen->model()->cell(0, 1).shifts[0].times, "20:00–01:00");

    // Reopens the saved shift: the field shows 01:00, while the dialog must keep the end as 1500,
    // or saving again would lose the extra day.
    auto* again = shown(screen->editShift(hourlyEmployee("e1", "Ann"), kRotaMonday, storedWeek()[0]));
    EXPECT_EQ(again->endField()->text(), "01:00") << "an existing shift shows its end within the day";
    EXPECT_EQ(again->endMinute(), 1500);
    // Equal to the start, so it becomes 1200 + 1440 = 2640 and not a shift of no length.
    again->setEnd(1200);
    EXPECT_EQ(again->endMinute(), 2640) << "an end at the start makes a whole day";
    again->cancelButton()->click();
}

// The shift runs from 540 to 1020, 480 minutes, so 479 is the longest break that passes. A row of
// digits too large for an int is still reported as too long and not as unreadable. Signs are
// refused, even a plus.
TEST_F(RosterScreen, TheBreakMustBeWholeMinutesShorterThanTheShift)
{
    const struct {
        const char* typed;
        std::variant<int, QString> read;
    } rows[] = {
        {"", 0},
        {" 30 ", 30},
        {"479", 479},
        {"480", QString("The break is longer than the shift")},
        {"99999999999999999999", QString("The break is longer than the shift")},
        {"30.5", QString("Break must be a whole number of minutes")},
        {"-5", QString("Break must be a whole number of minutes")},
        {"+5", QString("Break must be a whole number of minutes")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(RosterShiftDialog::readBreak(row.typed, 540, 1020), row.read);
    }

    auto& device = manager();
    StaffRosterScreen* screen = open(device);
    auto* dialog = shown(screen->editShift(hourlyEmployee("e1", "Ann"), kRotaMonday, std::nullopt));
    // The new shift has the default 09:00 to 17:00, so 480 is exactly its length and must be
    // refused.
    dialog->breakField()->setText("480");
    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->error(), "The break is longer than the shift");
    // The typed digit lands after the old text and makes 4801, still too long. The message goes on
    // any edit and is judged again at the next save.
    QTest::keyClicks(dialog->breakField(), "1");
    EXPECT_EQ(dialog->error(), "") << "typing clears the error";
    dialog->breakField()->setText("30");
    dialog->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return storedWeek().size() == 1; }));
    EXPECT_EQ(storedWeek()[0].breakMinutes, 30);
    EXPECT_TRUE(processUntil([&] { return screen->model()->cell(0, 1).shifts.size() == 1; }));
    EXPECT_EQ(screen->model()->cell(0, 1).shifts[0], (ShiftBox{"09:00–17:00", "−30m break"}));
}

// Tuesday holds three cases: Ann away with no shift, Bea away but rostered, and Cy rostered with a
// declined holiday. A clash needs both an absence that is not declined and a shift; Bea's is only
// requested and still counts.
TEST_F(RosterScreen, DaysAwayAreShadedAShiftOnOneClashesAndCoverStillCountsIt)
{
    auto& device = manager();
    store(storedAbsence("a1", "e1", AbsenceType::holiday, kRotaTuesday, at(2025, 6, 4), 2));
    store(storedAbsence("a2", "e2", AbsenceType::sickness, kRotaTuesday, kRotaTuesday, 1, AbsenceStatus::requested));
    store(storedAbsence("a3", "e3", AbsenceType::holiday, kRotaTuesday, kRotaTuesday, 1, AbsenceStatus::declined));
    store(plannedShift("s1", "e2", kRotaTuesday, 540, 1020));
    store(plannedShift("s2", "e3", kRotaTuesday, 600, 900));
    StaffRosterScreen* screen = open(device);
    const RosterModel& model = *screen->model();
    // Ann's cell needs the absences and Bea's needs the shifts, so waiting on both covers the two
    // loads.
    ASSERT_TRUE(processUntil([&] { return model.cell(0, 2).text == "Holiday" && model.cell(1, 2).shifts.size() == 1; }));

    EXPECT_EQ(model.cell(0, 2).background, StatusTone::neutral);
    EXPECT_TRUE(model.cell(0, 2).shifts.isEmpty());
    EXPECT_EQ(model.cell(0, 3).text, "Holiday") << "every day of the absence";
    EXPECT_EQ(model.cell(1, 2).text, "Sickness — clash");
    EXPECT_EQ(model.cell(1, 2).tone, StatusTone::bad);
    EXPECT_EQ(model.cell(1, 2).background, StatusTone::bad);
    EXPECT_EQ(model.cell(2, 2).text, "") << "a declined holiday shows nothing";
    EXPECT_EQ(model.cell(2, 2).background, std::nullopt);
    EXPECT_EQ(model.cell(2, 1).text, "·");
    EXPECT_TRUE(model.cell(2, 1).muted);

    // The cover row comes last, after the employees.
    const int cover = model.rowCount() - 1;
    EXPECT_EQ(model.cell(cover, RosterModel::name).text, "Cover");
    // Bea and Cy are rostered on Tuesday. Cover counts the shifts planned, so it does not drop to
    // 1 for Bea's sickness.
    EXPECT_EQ(model.cell(cover, 2).text, "2 on") << "the absent person's shift still counts";
    EXPECT_EQ(model.cell(cover, 2).tone, StatusTone::neutral);
    EXPECT_EQ(model.cell(cover, 1).text, "nobody");
    EXPECT_EQ(model.cell(cover, 1).tone, StatusTone::bad);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Wed 4");
}

// A difference of exactly a quarter hour is still within contract: 2265 minutes are 37.75 h
// against 37.5 and get no remark, while 2280 (38.00 h) and 2220 (37.00 h) do. No planned time
// shows a dash but still counts as under contract. Without a contract there is nothing to be over
// or under.
TEST(RosterPlanned, TheWeeksPlanIsHeldAgainstTheContractWithAQuarterHourEitherWay)
{
    const struct {
        int minutes;
        std::optional<double> contract;
        const char* total;
        const char* detail;
    } rows[] = {
        {2250, 37.5, "37.50h", ""},
        {2265, 37.5, "37.75h", ""},
        {2280, 37.5, "38.00h", "over contract"},
        {2220, 37.5, "37.00h", "under contract"},
        {0, 37.5, "—", "under contract"},
        {0, std::nullopt, "—", ""},
        {2700, std::nullopt, "45.00h", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.minutes);
        const RosterShiftCell cell = RosterModel::plannedCell(row.minutes, row.contract);
        EXPECT_EQ(cell.text, row.total);
        EXPECT_EQ(cell.detail, row.detail);
        // Over and under share the warning tone, and an empty detail must carry no tone at all.
        EXPECT_EQ(cell.detailTone, QString(row.detail).isEmpty() ? std::nullopt : std::optional(StatusTone::warning));
    }
}

// Bea is employed too, so a row count of 2 proves that her row was left out and that the cover row
// remains.
TEST_F(RosterScreen, WithoutThePermissionOnesOwnRowIsReadOnly)
{
    auto& device = devices.add(StaffScreenDevices::kOwnOnly);
    Employee ann = hourlyEmployee("e1", "Ann", QString("u1"));
    ann.contractedHoursPerWeek = 37.5;
    devices.employ(device, {ann, hourlyEmployee("e2", "Bea", QString("u2"))});
    StaffScreenDevices::select(device, tillLogin("u1", "Ann"));
    store(plannedShift("s1", "e1", kRotaMonday, 540, 1020));
    StaffRosterScreen* screen = open(device);
    ASSERT_TRUE(processUntil([&] { return screen->model()->cell(0, 1).shifts.size() == 1; }));
    EXPECT_EQ(screen->model()->rowCount(), 2) << "Ann and the cover row";
    EXPECT_EQ(screen->model()->cell(0, RosterModel::name).detail, "contract 37.5h");
    // 1020 − 540 = 480 minutes, 8.00 h.
    EXPECT_EQ(screen->model()->cell(0, RosterModel::planned).text, "8.00h");
    EXPECT_TRUE(screen->copyButton()->isHidden());
    EXPECT_FALSE(screen->readOnlyBanner()->isHidden());
    EXPECT_EQ(screen->readOnlyBanner()->findChild<QLabel*>("bannerText")->text(), "Showing your own shifts, read only.");
    // Clicks the cell that holds Ann's shift, which would open its dialog for a manager. The short
    // wait that follows gives a wrongly opened dialog time to appear.
    QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, screen->grid()->cellRect(0, 1).center());
    test::processFor(50);
    EXPECT_EQ(screen->findChild<RosterShiftDialog*>(), nullptr);
}

// A tap on a cell with several shifts opens its first, and Delete must act on that shift and leave
// the other.
TEST_F(RosterScreen, DeleteOnACellOfTwoShiftsRemovesTheFirstOnly)
{
    auto& device = manager();
    store(plannedShift("s1", "e1", kRotaMonday, 540, 720));
    store(plannedShift("s2", "e1", kRotaMonday, 780, 1020));
    StaffRosterScreen* screen = open(device);
    ASSERT_TRUE(processUntil([&] { return screen->model()->cell(0, 1).shifts.size() == 2; }));
    // Taken from the model before the tap, because the test does not assume which of the two is
    // listed first.
    const QString first = screen->model()->shiftsAt(0, 1)[0].id;
    screen->tapCell(0, 1);
    auto* dialog = shown(screen->findChild<RosterShiftDialog*>());
    ASSERT_NE(dialog->deleteButton(), nullptr);
    EXPECT_EQ(dialog->startField()->text(), first == "s1" ? "09:00" : "13:00") << "the cell's first shift";
    dialog->deleteButton()->click();
    ASSERT_TRUE(processUntil([&] { return storedWeek().size() == 1; }));
    EXPECT_NE(storedWeek()[0].id, first);
    EXPECT_TRUE(processUntil([&] { return screen->model()->cell(0, 1).shifts.size() == 1; }));
}

// Watches row heights, totals and cover while a shift is added, moved to another person and
// deleted.
TEST_F(RosterScreen, AShiftChangeRedoesOnlyItsRowWhichGrowsAndShrinksToItsShifts)
{
    auto& device = manager();
    store(plannedShift("s1", "e1", kRotaMonday, 540, 720));
    store(plannedShift("s3", "e2", kRotaTuesday, 540, 1020));
    StaffRosterScreen* screen = open(device);
    const RosterModel& model = *screen->model();
    RosterGrid* grid = screen->grid();
    const int cover = 3;
    // Three employees and the cover row make 4. Ann's row must already hold its one shift, or the
    // height taken next would be that of an empty row.
    ASSERT_TRUE(processUntil([&] { return model.rowCount() == 4 && model.cell(0, 1).shifts.size() == 1; }));
    const int oneShift = grid->rowHeight(0);
    const int other = grid->rowHeight(1);
    // A copy, so it keeps the old content for comparison after the model has changed.
    const RosterShiftCell untouched = model.cell(1, 2);

    // Ann now has 180 + 240 minutes on Monday, 7.00 h.
    store(plannedShift("s2", "e1", kRotaMonday, 780, 1020));
    ASSERT_TRUE(processUntil([&] { return model.cell(0, 1).shifts.size() == 2; }));
    EXPECT_GT(grid->rowHeight(0), oneShift) << "the row grows to hold both shifts";
    EXPECT_EQ(grid->rowHeight(1), other);
    EXPECT_EQ(model.cell(1, 2), untouched);
    EXPECT_EQ(model.cell(0, RosterModel::planned).text, "7.00h");
    EXPECT_EQ(model.cell(cover, 1).text, "1 on") << "two shifts of one person count once";

    // The same id under e2 moves the shift. Ann falls back to 3.00 h, and Bea has 8 h on Tuesday
    // plus 4 h, 12.00 h.
    store(plannedShift("s2", "e2", kRotaMonday, 780, 1020));
    ASSERT_TRUE(processUntil([&] { return model.cell(0, 1).shifts.size() == 1 && model.cell(1, 1).shifts.size() == 1; }))
        << "a shift moved to another person leaves one row for the other";
    EXPECT_EQ(grid->rowHeight(0), oneShift) << "and its row shrinks back";
    EXPECT_EQ(model.cell(0, RosterModel::planned).text, "3.00h");
    EXPECT_EQ(model.cell(1, RosterModel::planned).text, "12.00h");
    EXPECT_EQ(model.cell(cover, 1).text, "2 on");

    // Ann has no shift left, so Monday's cover is Bea alone.
    await(devices.repository().deleteRosterShift("s1"));
    ASSERT_TRUE(processUntil([&] { return model.cell(0, 1).shifts.isEmpty(); }));
    EXPECT_EQ(model.cell(0, 1).text, "·");
    EXPECT_EQ(model.cell(cover, 1).text, "1 on");
}

// Copying happens only after the confirmation, and its outcome is reported as a message on the
// device.
TEST_F(RosterScreen, CopyLastWeekAsksFirstAndSaysWhatItCopied)
{
    auto& device = manager();
    // Tuesday of the week before, so its copy must land on Tuesday 3 June.
    store(plannedShift("p1", "e1", at(2025, 5, 27), 540, 1020));
    StaffRosterScreen* screen = open(device);
    EXPECT_FALSE(screen->copyButton()->isHidden());
    EXPECT_TRUE(screen->readOnlyBanner()->isHidden());
    // Waits until the confirmation box is visible, because it can exist before it is shown.
    const auto confirm = [&] {
        QMessageBox* box = nullptr;
        processUntil([&] {
            box = screen->findChild<QMessageBox*>("confirmAction");
            return box && box->isVisible();
        });
        return box;
    };
    // Finds the button by its label, so the wording of the buttons is checked as well; a label
    // that matches nothing leaves the box open.
    const auto press = [](QMessageBox* box, const QString& label) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == label)
                button->click();
        }
    };

    screen->copyButton()->click();
    QMessageBox* box = confirm();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Copy last week?");
    EXPECT_EQ(box->text(), "Copies the shifts from the week beginning 26 May onto the week beginning 2 Jun.\n\nAnything "
                           "already rostered on that week will be REPLACED, so nobody ends up double-booked. Staff who "
                           "have left are skipped.");
    press(box, "Cancel");
    // Gives a wrongly started copy time to write before the week is checked for being empty.
    test::processFor(50);
    EXPECT_TRUE(storedWeek().isEmpty()) << "Cancel copies nothing";

    screen->copyButton()->click();
    press(confirm(), "Copy");
    ASSERT_TRUE(processUntil([&] { return StaffScreenDevices::messages(device).contains("1 shift copied."); }));
    EXPECT_EQ(storedWeek().size(), 1);
    EXPECT_EQ(storedWeek()[0].date, at(2025, 6, 3));

    // One week back, the source becomes the week of 19 May, which has no shifts. The question is
    // still asked first, and the answer is then a message that there was nothing to copy.
    screen->weekBar()->previousButton()->click();
    screen->copyButton()->click();
    press(confirm(), "Copy");
    EXPECT_TRUE(processUntil(
        [&] { return StaffScreenDevices::messages(device).contains("Nothing to copy — last week has no shifts."); }));
    EXPECT_EQ(screen->weekBar()->label(), "26 May – 1 Jun");
}

} // namespace
