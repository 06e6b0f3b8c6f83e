/*
 * Checks the weekly staff hours screen by what a user would see: grid cells, banner texts, the
 * list of open clock-ins, the edit dialog, the week bar and the till's clock button. Most tests
 * add a device with a permission, employ staff, select a till login, store entries or shifts and
 * then open the screen. Data reaches the model through the event loop, so a test waits for a cell
 * to show an expected value before it checks the rest. The grid has the name in column 0, Monday
 * to Sunday in columns 1 to 7, and a Total row after the employees.
 */
#include "providers/people/staff_week_providers.h"
#include "screens/staff/clock_in_button.h"
#include "screens/staff/on_the_clock_box.h"
#include "screens/staff/staff_hours_edit_dialog.h"
#include "screens/staff/staff_hours_grid.h"
#include "screens/staff/staff_hours_model.h"
#include "screens/staff/staff_hours_screen.h"
#include "screens/staff/staff_screen_devices.h"
#include "screens/staff/staff_week_bar.h"
#include "support/wait.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <chrono>

using namespace ravelin;
using namespace ravelin::staff;
using namespace ravelin::staff_screens;
using namespace std::chrono_literals;
using test::await;
using test::processUntil;

namespace {

// Monday of the week the screen opens on, so entries dated from here fall in column 1.
const QDateTime kMonday = at(2025, 6, 2);

class HoursScreen : public ::testing::Test {
protected:
    // Pumps the event loop until loading ends, whether with data or with an error. Rows may still
    // be on their way at that point, which is why tests wait again for the cell they need. A
    // timeout records a failure but still returns the screen.
    StaffHoursScreen* open(StaffScreenDevices::Device& device)
    {
        auto* screen = StaffScreenDevices::show<StaffHoursScreen>(device);
        EXPECT_TRUE(processUntil([&] { return !screen->isLoading(); }, 10000));
        return screen;
    }
    // Waits for the save to finish. Storing an id that already exists replaces that entry, and
    // tests use this to change a day's hours.
    void store(const TimeEntry& entry) { await(devices.repository().saveTimeEntry(entry)); }
    void store(const RosterShift& shift) { await(devices.repository().saveRosterShift(shift)); }
    // The first line of the name column from top to bottom, so the closing "Total" row is part of
    // the result.
    static QStringList names(const StaffHoursModel& model)
    {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.append(model.cell(row, StaffHoursModel::name).first.text);
        return shown;
    }
    // Joins the two labels of a line with one space, giving for example "Ann since 09:00  ·
    // 121h".
    static QStringList clockedIn(const OnTheClockBox& box)
    {
        QStringList shown;
        for (const OnTheClockBox::Line& line : box.lines())
            shown.append(line.name->text() + " " + line.since->text());
        return shown;
    }

    // GoogleTest builds a new fixture for each test, so stored entries and fake timers do not
    // carry over from one test to the next.
    StaffScreenDevices devices;
};

// Two employees have entries, but the login is linked to e1 alone, so Bea's row and her open
// clock-in must both stay out of view.
TEST_F(HoursScreen, WithoutThePermissionOnlyOnesOwnRowShowsAndNoCellOpens)
{
    auto& device = devices.add(StaffScreenDevices::kOwnOnly);
    devices.employ(device, {hourlyEmployee("e1", "Ann", QString("u1")), hourlyEmployee("e2", "Bea", QString("u2"))});
    StaffScreenDevices::select(device, tillLogin("u1", "Ann"));
    store(workedEntry("t1", "e1", kMonday, 420));
    store(openEntry("t2", "e2", at(2025, 6, 3, 9))); // Bea's forgotten clock-in
    StaffHoursScreen* screen = open(device);

    // 420 minutes are 7.00 hours. Once they show, the entries have reached the model and the row
    // list can be checked.
    EXPECT_TRUE(processUntil([&] { return screen->model()->cell(0, StaffHoursModel::worked).first.text == "7.00h"; }));
    EXPECT_EQ(names(*screen->model()), (QStringList{"Ann", "Total"}));
    EXPECT_FALSE(screen->ownHoursBox()->isHidden());
    EXPECT_EQ(screen->ownHoursBox()->findChild<QLabel*>("bannerText")->text(),
        "Showing your own hours. Ask an administrator for the \"See everyone's hours\" permission to see the whole team.");
    EXPECT_TRUE(screen->clockBox()->isHidden()) << "a colleague's clock-in is not listed";
    // Clicks Ann's Monday, the cell a manager could edit.
    QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, screen->grid()->cellRect(0, 1).center());
    // A dialog that must not appear gives no condition to wait for, so the events get a fixed time
    // to run before the check.
    test::processFor(50);
    EXPECT_EQ(screen->findChild<StaffHoursEditDialog*>(), nullptr);
}

// Three devices meet three reasons for an empty body: no employees at all, a login linked to no
// employee, and a failed read. No employee is ever added, so the first two differ only in
// permission and login.
TEST_F(HoursScreen, TheBodySaysWhyItIsEmptyOrCouldNotLoad)
{
    auto& manager = devices.add(StaffScreenDevices::kEveryone);
    StaffScreenDevices::select(manager, tillLogin("u9", "Cal"));
    StaffHoursScreen* screen = open(manager);
    EXPECT_TRUE(processUntil([&] {
        return screen->bodyText()->text()
            == "No active employees yet. Add them under Finance → Payroll, where you also set an hourly rate and link a "
               "till login.";
    }));

    auto& unlinked = devices.add(StaffScreenDevices::kOwnOnly);
    StaffScreenDevices::select(unlinked, tillLogin("u8", "Dee"));
    EXPECT_EQ(open(unlinked)->bodyText()->text(),
        "Your till login is not linked to an employee record, so there are no hours to show. An administrator can "
        "link it under Finance → Payroll.");

    auto& refused = devices.add(StaffScreenDevices::kEveryone);
    // Set before the screen opens, so that its first listen already meets the refusal. open() also
    // proves here that a failed read ends the loading state.
    refused.refusing->refuseListens("time_entries");
    EXPECT_EQ(open(refused)->bodyText()->text(), "Could not load hours: " + test::RefusingStore::kRefusedRead);
}

// The entry began on Friday of the week before the one shown, so the clock box cannot be limited
// to the displayed week.
TEST_F(HoursScreen, AForgottenClockInStaysListedAndItsTimeRunsOnTheTimer)
{
    auto& device = devices.add(StaffScreenDevices::kEveryone);
    devices.employ(device, {hourlyEmployee("e1", "Ann"), hourlyEmployee("e2", "Bea")});
    StaffScreenDevices::select(device, tillLogin("u9", "Cal"));
    store(openEntry("t1", "e1", at(2025, 5, 30, 9))); // five days ago
    StaffHoursScreen* screen = open(device);
    ASSERT_TRUE(processUntil([&] { return !screen->clockBox()->lines().isEmpty(); }));
    EXPECT_FALSE(screen->clockBox()->isHidden());
    // From 30 May 09:00 to the test's present, 4 June 10:00, is 5 × 24 + 1 = 121 hours. Minutes
    // are left out when they are zero.
    EXPECT_EQ(clockedIn(*screen->clockBox()), QStringList{"Ann since 09:00  ·  121h"});

    // Moves the fake timers on without storing anything, so a changed text can only come from the
    // box redrawing itself.
    devices.timers.advance(5min);
    EXPECT_EQ(clockedIn(*screen->clockBox()), QStringList{"Ann since 09:00  ·  121h 5m"}) << "redrawn with no store read";
    screen->hide();
    devices.timers.advance(5min);
    EXPECT_EQ(clockedIn(*screen->clockBox()), QStringList{"Ann since 09:00  ·  121h 5m"}) << "no ticks while hidden";
    // Hiding must cancel the timer, not just ignore its ticks, so nothing may be left waiting.
    EXPECT_EQ(devices.timers.pending(), 0);
}

// Ann works 7.5 h and 6 h against three rostered shifts of 990 − 540 = 450 minutes, 7.5 h each.
// Her week is 13.50 h worked against 22.50 h rostered, which gives −9.00 h. Bea's 30 minutes
// without a rota bring Tuesday to 6.50 h and the week to 14.00 h.
TEST_F(HoursScreen, DayCellsShowWorkedHoursOverTheRotaAndTheWeekAgainstIt)
{
    auto& device = devices.add(StaffScreenDevices::kEveryone);
    devices.employ(device, {hourlyEmployee("e1", "Ann"), hourlyEmployee("e2", "Bea")});
    StaffScreenDevices::select(device, tillLogin("u9", "Cal"));
    const QDateTime tuesday = at(2025, 6, 3);
    const QDateTime wednesday = at(2025, 6, 4);
    store(workedEntry("t1", "e1", kMonday, 450));
    store(workedEntry("t2", "e1", tuesday, 360));
    store(plannedShift("s1", "e1", kMonday, 540, 990));
    store(plannedShift("s2", "e1", tuesday, 540, 990));
    store(plannedShift("s3", "e1", wednesday, 540, 990));
    store(workedEntry("t3", "e2", tuesday, 30));
    StaffHoursScreen* screen = open(device);
    const StaffHoursModel& model = *screen->model();
    // Ann has a shift but no hours on Wednesday, so a second line in that cell shows that the rota
    // has arrived as well as the employees.
    ASSERT_TRUE(processUntil([&] { return model.rowCount() == 3 && model.cell(0, 3).second.has_value(); }));

    // A cell is a first line and an optional second one. A missing second line must compare as
    // nullopt, not as an empty text.
    struct Row {
        const char* name;
        int row;
        int column;
        HoursCell expected;
    } rows[] = {
        {"worked as rostered: a muted bracket", 0, 1, {{"7.50", Ink::plain, true}, CellLine{"(7.50)", Ink::muted}}},
        {"worked short of the rota: a warning bracket", 0, 2, {{"6.00", Ink::plain, true}, CellLine{"(7.50)", Ink::warning}}},
        {"rostered with no hours", 0, 3, {{"·", Ink::muted}, CellLine{"(7.50)", Ink::muted}}},
        {"nothing either way", 0, 4, {{"·", Ink::muted}, std::nullopt}},
        {"the week worked", 0, StaffHoursModel::worked, {{"13.50h", Ink::plain, true}, std::nullopt}},
        {"the week against the rota", 0, StaffHoursModel::vsRota, {{"-9.00h", Ink::bad}, std::nullopt}},
        {"hours without a rota", 1, StaffHoursModel::vsRota, {{"—", Ink::muted}, std::nullopt}},
        {"the rate", 1, StaffHoursModel::name, {{"Bea"}, CellLine{"£12.50/h", Ink::muted}}},
        {"the day's total", 2, 2, {{"6.50", Ink::plain, true}, std::nullopt}},
        {"an empty day's total", 2, 5, {{"·", Ink::muted}, std::nullopt}},
        {"the week's total", 2, StaffHoursModel::worked, {{"14.00h", Ink::plain, true}, std::nullopt}},
        {"nothing under vs rota", 2, StaffHoursModel::vsRota, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(model.cell(row.row, row.column), row.expected);
    }
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Wed\n4");
    // Today's column is set apart by a bold font. Other days return an invalid variant, which
    // leaves the view's own font in place.
    EXPECT_TRUE(model.headerData(3, Qt::Horizontal, Qt::FontRole).value<QFont>().bold()) << "today";
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal, Qt::FontRole).isValid());

    // Built straight from the static row function, with no entries or shifts, since only the line
    // under the name matters: "salaried" takes the place of an hourly rate.
    Employee salaried = hourlyEmployee("e3", "Cy");
    salaried.hourlyRate.reset();
    salaried.annualSalary = 30000;
    EXPECT_EQ(StaffHoursModel::employeeRow(salaried, {}, {}, {}).cells[0].second, (CellLine{"salaried", Ink::muted}));
}

// A variance of exactly a quarter hour already counts as off plan: +0.25 warns and −0.25 is bad,
// while +0.10 is still good. A difference that rounds to 0.00, such as 0.004, reads "on plan".
// With nothing rostered there is nothing to compare, so 5.00 hours give a dash.
TEST(HoursVersusRota, TheWeeksVarianceIsOnPlanWithinAQuarterHourAndToned)
{
    const struct {
        double worked;
        double rostered;
        CellLine expected;
    } rows[] = {
        {38.10, 38.00, {"+0.10h", Ink::good}},
        {41.00, 38.00, {"+3.00h", Ink::warning}},
        {30.00, 38.00, {"-8.00h", Ink::bad}},
        {38.00, 38.00, {"on plan", Ink::good}},
        {38.004, 38.00, {"on plan", Ink::good}},
        {38.25, 38.00, {"+0.25h", Ink::warning}},
        {37.75, 38.00, {"-0.25h", Ink::bad}},
        {5.00, 0.00, {"—", Ink::muted}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.worked);
        EXPECT_EQ(StaffHoursModel::vsRotaCell(row.worked, row.rostered).first, row.expected);
    }
}

// Follows one entry through a change, a change back and the deletion of another, checking both the
// model's texts and the painted pixels.
TEST_F(HoursScreen, AChangedDayRedoesItsRowAndTheTotalsAndPaintsOnlyWhatItShowsNow)
{
    auto& device = devices.add(StaffScreenDevices::kEveryone);
    devices.employ(device, {hourlyEmployee("e1", "Ann"), hourlyEmployee("e2", "Bea")});
    StaffScreenDevices::select(device, tillLogin("u9", "Cal"));
    store(workedEntry("t1", "e1", kMonday, 450));
    store(workedEntry("t2", "e2", kMonday, 60));
    StaffHoursScreen* screen = open(device);
    const StaffHoursModel& model = *screen->model();
    StaffHoursGrid* grid = screen->grid();
    // Renders a single cell's rectangle to an image, so two grabs can be compared pixel by pixel.
    const auto drawn = [&](int row, int column) { return grid->viewport()->grab(grid->cellRect(row, column)).toImage(); };
    // 450 + 60 minutes make 8.50 on the Total row, so both entries are in before the reference
    // pictures are taken.
    ASSERT_TRUE(processUntil([&] { return model.rowCount() == 3 && model.cell(2, 1).first.text == "8.50"; }));
    const QImage ann = drawn(0, 1);
    const QImage bea = drawn(1, 1);

    // Same id, now 510 minutes: Ann goes to 8.50 and the total to 510 + 60 = 570 minutes, 9.50.
    store(workedEntry("t1", "e1", kMonday, 510));
    ASSERT_TRUE(processUntil([&] { return model.cell(0, 1).first.text == "8.50"; }));
    EXPECT_EQ(model.cell(0, StaffHoursModel::worked).first.text, "8.50h");
    EXPECT_EQ(model.cell(2, 1).first.text, "9.50") << "the day's total follows";
    EXPECT_EQ(model.cell(2, StaffHoursModel::worked).first.text, "9.50h");
    EXPECT_EQ(model.cell(1, 1).first.text, "1.00");
    EXPECT_NE(drawn(0, 1), ann) << "the cell paints its new hours";
    EXPECT_EQ(drawn(1, 1), bea);

    store(workedEntry("t1", "e1", kMonday, 450));
    ASSERT_TRUE(processUntil([&] { return model.cell(0, 1).first.text == "7.50"; }));
    EXPECT_EQ(drawn(0, 1), ann) << "the same hours paint as before";

    // Bea stays on the grid without hours: her day falls back to the dot and her week to a dash.
    await(devices.repository().deleteTimeEntry("t2"));
    ASSERT_TRUE(processUntil([&] { return model.cell(1, 1).first.text == "·"; }));
    EXPECT_EQ(model.cell(1, StaffHoursModel::worked).first.text, "—");
    EXPECT_EQ(model.cell(2, 1).first.text, "7.50") << "a day gone from the list leaves the total";
}

TEST_F(HoursScreen, TheHoursDialogRefusesWhatIsNotADaysHoursAndABlankOrZeroClearsTheDay)
{
    // A reading is either the hours or the message to show. 24 is the highest accepted value.
    // "nan" is listed because Qt's number parsing accepts it, so it needs a refusal of its own.
    const struct {
        const char* typed;
        std::variant<double, QString> read;
    } readings[] = {
        {"6.5", 6.5},
        {" 7 ", 7.0},
        {"", 0.0},
        {"0", 0.0},
        {"6,5", QString("Enter hours as a number, e.g. 6 or 6.5")},
        {"-1", QString("Enter hours as a number, e.g. 6 or 6.5")},
        {"nan", QString("Enter hours as a number, e.g. 6 or 6.5")},
        {"25", QString("A day cannot be more than 24 hours")},
        {"24", 24.0},
    };
    for (const auto& row : readings) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(StaffHoursEditDialog::readHours(row.typed), row.read);
    }

    auto& device = devices.add(StaffScreenDevices::kEveryone);
    devices.employ(device, {hourlyEmployee("e1", "Ann")});
    StaffScreenDevices::select(device, tillLogin("u9", "Cal"));
    const QDateTime tuesday = at(2025, 6, 3);
    store(workedEntry("t1", "e1", tuesday, 360));
    StaffHoursScreen* screen = open(device);
    ASSERT_TRUE(processUntil([&] { return screen->model()->cell(0, 2).first.text == "6.00"; }));

    QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, screen->grid()->cellRect(0, 2).center());
    auto* dialog = screen->findChild<StaffHoursEditDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(processUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->hoursField()->text(), "6.00");
    EXPECT_EQ(dialog->findChild<QLabel*>("hoursDialogDay")->text(), "Tuesday 3 June");
    // One text that is not a number and one that is too large: either way the dialog must stay
    // open with a message, so the user can correct it.
    for (const char* refused : {"6,5", "25"}) {
        dialog->hoursField()->setText(refused);
        dialog->saveButton()->click();
        EXPECT_TRUE(dialog->isVisible()) << refused;
        EXPECT_FALSE(dialog->error().isEmpty()) << refused;
    }
    dialog->hoursField()->clear();
    // Return in the field has to save just as the button does.
    QTest::keyClick(dialog->hoursField(), Qt::Key_Return);
    EXPECT_TRUE(processUntil([&] { return screen->model()->cell(0, 2).first.text == "·"; })) << "blank clears the day";
    // Clearing removes the stored entry; a record of zero minutes would still be found here.
    EXPECT_TRUE(await(devices.repository().getTimeEntries(tuesday, tuesday)).records.isEmpty());

    // Opens the dialog without a click; the last argument is the hours the day has now. 5 June is
    // Thursday, column 4.
    StaffHoursEditDialog* second = screen->editCell(hourlyEmployee("e1", "Ann"), at(2025, 6, 5), 0);
    ASSERT_TRUE(processUntil([&] { return second->isVisible(); }));
    EXPECT_EQ(second->hoursField()->text(), "") << "no hours start empty";
    second->hoursField()->setText("6.5");
    second->saveButton()->click();
    EXPECT_TRUE(processUntil([&] { return screen->model()->cell(0, 4).first.text == "6.50"; }));
    StaffHoursEditDialog* third = screen->editCell(hourlyEmployee("e1", "Ann"), at(2025, 6, 5), 6.5);
    ASSERT_TRUE(processUntil([&] { return third->isVisible(); }));
    third->hoursField()->setText("0");
    third->saveButton()->click();
    EXPECT_TRUE(processUntil([&] { return screen->model()->cell(0, 4).first.text == "·"; })) << "0 clears it too";
}

// A week with a clock change lasts 167 or 169 hours, so a step of 168 hours would miss midnight.
// Stepping has to go by calendar days.
TEST_F(HoursScreen, TheWeekStepsSevenCalendarDaysAcrossBothClockChanges)
{
    auto& device = devices.add(StaffScreenDevices::kEveryone);
    StaffHoursScreen* screen = open(device);
    StaffWeekBar* bar = screen->weekBar();
    EXPECT_TRUE(bar->thisWeekButton()->isHidden());
    EXPECT_EQ(bar->label(), "2 Jun – 8 Jun");
    WeekStartNotifier& week = device.container->notifier(weekStartProvider);

    // A Wednesday afternoon is set on purpose: the notifier must bring it back to Monday midnight,
    // 24 March.
    week.set(at(2025, 3, 26, 15)); // the week the clocks go forward, on the Sunday
    EXPECT_EQ(device.container->read(weekStartProvider), at(2025, 3, 24));
    bar->nextButton()->click();
    EXPECT_EQ(device.container->read(weekStartProvider), at(2025, 3, 31));
    EXPECT_EQ(bar->label(), "31 Mar – 6 Apr");
    // Two steps back from 31 March cross the change again and go one week beyond it, to 17 March.
    bar->previousButton()->click();
    bar->previousButton()->click();
    EXPECT_EQ(device.container->read(weekStartProvider), at(2025, 3, 17));

    week.set(at(2025, 10, 20)); // the week the clocks go back
    // Adding 168 hours here would end at 23:00 on Sunday 26 October, still inside the old week.
    bar->nextButton()->click();
    EXPECT_EQ(device.container->read(weekStartProvider), at(2025, 10, 27));
    bar->previousButton()->click();
    EXPECT_EQ(device.container->read(weekStartProvider), at(2025, 10, 20));
    EXPECT_FALSE(bar->thisWeekButton()->isHidden());

    week.set(at(2025, 12, 29));
    EXPECT_EQ(bar->label(), "29 Dec – 4 Jan 2026") << "the Sunday's year when it is not this year";
    bar->thisWeekButton()->click();
    EXPECT_EQ(device.container->read(weekStartProvider), kMonday);
    EXPECT_TRUE(bar->thisWeekButton()->isHidden());
}

// The button follows the selected login by itself: it stays hidden after an explicit show() while
// the login has no employee, and appears once a linked one is selected.
TEST_F(HoursScreen, TheTillShowsNoClockButtonForALoginLinkedToNobody)
{
    auto& device = devices.add(StaffScreenDevices::kOwnOnly);
    devices.employ(device, {hourlyEmployee("e1", "Ann", QString("u1"))});
    StaffScreenDevices::select(device, tillLogin("u2", "Bea"));
    auto* button = new ClockInButton(*device.container, device.window.get());
    button->show();
    test::processFor(20);
    EXPECT_FALSE(button->isVisible());
    StaffScreenDevices::select(device, tillLogin("u1", "Ann"));
    EXPECT_TRUE(processUntil([&] { return button->isVisible(); }));
    EXPECT_EQ(button->button()->toolTip(), "Clock in");
    // Checked without waiting, so signing out has to hide the button at once.
    StaffScreenDevices::select(device, std::nullopt);
    EXPECT_FALSE(button->isVisible());
}

} // namespace
