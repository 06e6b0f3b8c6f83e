/*
 * Tests the staff holiday screen from its absence dialog to the stored record and back to the
 * cards. Devices built by a shared helper hold a store, a provider container and a window; tests
 * write absences either through the dialog or straight into the repository, then pump events until
 * the live lists bring them to the screen. The first group of tests covers day counting,
 * entitlement and pay figures, stepping between holiday years, permissions and read failures. The
 * last group opens one absence on two devices at once, on both backends, and checks that a change
 * based on an outdated copy is refused. Widgets are looked up again after a wait, because cards
 * can be replaced when data arrives.
 */
#include "models/people/payroll_config.h"
#include "providers/people/holiday_year_providers.h"
#include "repositories/people/firestore_payroll_config_repository.h"
#include "screens/staff/absence_dialog.h"
#include "screens/staff/absence_row.h"
#include "screens/staff/employee_holiday_card.h"
#include "screens/staff/holiday_entitlement_row.h"
#include "screens/staff/holiday_year_bar.h"
#include "screens/staff/staff_holiday_screen.h"
#include "screens/staff/staff_look.h"
#include "screens/staff/staff_screen_devices.h"
#include "support/wait.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::staff;
using namespace ravelin::staff_screens;
using test::await;
using test::processUntil;

namespace {

// Common ground for the tests on a single screen: it opens the screen, reads and writes absences
// behind its back, and finds cards by employee name.
class HolidayScreen : public ::testing::Test {
protected:
    static StaffHolidayScreen* open(StaffScreenDevices::Device& device)
    {
        return StaffScreenDevices::show<StaffHolidayScreen>(device);
    }
    // Bypasses the screen, so a test has to wait for the absence to show up in the rows
    // afterwards.
    void store(const Absence& absence) { await(devices.repository().saveAbsence(absence)); }
    // Reads the store itself and not the screen. It sees absences within the range from 2024 to
    // the start of 2027, so test dates have to stay inside that.
    std::optional<Absence> stored(const QString& id)
    {
        for (const Absence& absence : await(devices.repository().getAbsences(at(2024, 1, 1), at(2027, 1, 1))).records) {
            if (absence.id == id)
                return absence;
        }
        return std::nullopt;
    }
    // Gives null while the employee has no card. Callers should not keep the result across a wait,
    // since a reload may replace the cards.
    static EmployeeHolidayCard* cardOf(StaffHolidayScreen* screen, const QString& name)
    {
        for (EmployeeHolidayCard* card : screen->cards()) {
            if (card->data().employee.name == name)
                return card;
        }
        return nullptr;
    }
    // The rows of the named employee's card, or -1 while no card of theirs is shown (the
    // cards follow the listed employees, which a reload can deliver again).
    static qsizetype rowsOf(StaffHolidayScreen* screen, const QString& name)
    {
        const EmployeeHolidayCard* card = cardOf(screen, name);
        return card ? card->rows().size() : -1;
    }
    static AbsenceDialog* shown(AbsenceDialog* dialog)
    {
        EXPECT_NE(dialog, nullptr);
        // An EXPECT does not stop the test, so the null check inside the wait keeps a null dialog
        // from being dereferenced here.
        EXPECT_TRUE(processUntil([&] { return dialog && dialog->isVisible(); }));
        return dialog;
    }
    // Contracted hours follow from the days at 7.5 a day: 5 days give 37.5 hours and 3 give 22.5.
    // Without days the hours stay as hourlyEmployee set them, and leave is then kept in hours
    // instead of days.
    static Employee onDays(const QString& id, const QString& name, std::optional<double> days)
    {
        Employee employee = hourlyEmployee(id, name);
        employee.contractedDaysPerWeek = days;
        if (days)
            employee.contractedHoursPerWeek = *days * 7.5;
        return employee;
    }
    // A device logged in as Cal with sight of everyone; Cal is not among the employees it is
    // given.
    StaffScreenDevices::Device& manager(QList<Employee> employees)
    {
        auto& device = devices.add(StaffScreenDevices::kEveryone);
        devices.employ(device, employees);
        StaffScreenDevices::select(device, tillLogin("u9", "Cal"));
        return device;
    }

    StaffScreenDevices devices;
};

TEST(AbsenceWorkingDays, WeekdaysAreCountedByCalendarDaysBothEndsIncluded)
{
    // The ranges include both ends. 2 to 15 June 2025 runs from a Monday to a Sunday, 14 days less
    // two weekends, so 10. The pairs around a clock change would go wrong if days were counted as
    // blocks of 24 hours, and a range that ends before it starts counts as 0.
    const struct {
        QDate first;
        QDate last;
        int days;
    } rows[] = {
        {QDate(2025, 6, 7), QDate(2025, 6, 7), 0}, // a Saturday
        {QDate(2025, 6, 4), QDate(2025, 6, 4), 1}, // a Wednesday
        {QDate(2025, 10, 24), QDate(2025, 10, 27), 2}, // Friday to Monday, the clocks going back between
        {QDate(2025, 3, 28), QDate(2025, 3, 31), 2}, // and going forward
        {QDate(2025, 6, 2), QDate(2025, 6, 15), 10},
        {QDate(2025, 6, 5), QDate(2025, 6, 4), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(AbsenceDialog::workingDaysBetween(row.first, row.last), row.days);
    }
}

TEST_F(HolidayScreen, TheDialogCountsWorkingDaysUntilTheyAreTypedAndKeepsAnOldAbsencesDays)
{
    auto& device = manager({onDays("e1", "Ann", 5)});
    StaffHolidayScreen* screen = open(device);
    ASSERT_TRUE(processUntil([&] { return screen->cards().size() == 1; }));

    // The dialog takes its starting dates from this time, so a Saturday gives 0 working days and
    // the Wednesday set further down gives 1.
    devices.now = at(2025, 6, 7, 10); // a Saturday
    AbsenceDialog* saturday = shown(screen->recordAbsence(std::nullopt));
    EXPECT_EQ(saturday->windowTitle(), "Record absence");
    EXPECT_EQ(saturday->daysField()->text(), "0");
    EXPECT_TRUE(saturday->employeeChoice()->isHidden()) << "one employee offered: no choice";
    saturday->cancelButton()->click();
    devices.now = at(2025, 6, 4, 10);
    AbsenceDialog* dialog = shown(screen->recordAbsence(std::nullopt));
    EXPECT_EQ(dialog->daysField()->text(), "1");
    EXPECT_EQ(dialog->fromField()->text(), "Wed 4 Jun 2025");
    EXPECT_EQ(dialog->statusChoice()->currentText(), "Approved");
    EXPECT_EQ(dialog->typeHint()->text(), "Comes off the holiday entitlement");
    // Uses the enum value as the index, so the entries of the type choice must stand in the order
    // of AbsenceType.
    dialog->typeChoice()->setCurrentIndex(int(AbsenceType::sickness));
    EXPECT_EQ(dialog->typeHint()->text(), "Does not affect holiday entitlement");
    EXPECT_TRUE(dialog->hoursBox()->isHidden()) << "Ann's leave is kept in days";

    // The dialog still runs from 4 June to 4 June here, so a From in October lies after To and
    // pulls it along.
    dialog->pickedFrom(QDate(2025, 10, 24));
    EXPECT_EQ(dialog->to(), QDate(2025, 10, 24)) << "a From after To moves To";
    // Friday 24 to Monday 27 October counts two working days, the weekend left out.
    dialog->pickedTo(QDate(2025, 10, 27));
    EXPECT_EQ(dialog->daysField()->text(), "2");
    dialog->pickedTo(QDate(2025, 10, 20));
    EXPECT_EQ(dialog->from(), QDate(2025, 10, 20)) << "a To before From moves From";
    EXPECT_EQ(dialog->daysField()->text(), "1");
    // Replaces the counted 1 by key presses, as a user would. From then on the dialog must stop
    // counting: Monday 20 to Friday 24 October would be 5 days, yet 1.5 stays.
    dialog->daysField()->selectAll();
    QTest::keyClicks(dialog->daysField(), "1.5");
    dialog->pickedTo(QDate(2025, 10, 24));
    EXPECT_EQ(dialog->daysField()->text(), "1.5") << "typed by hand, kept";
    // The spaces around the note are there to be trimmed; the saved note is compared with the bare
    // word.
    dialog->noteField()->setPlainText("  flu  ");
    dialog->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return rowsOf(screen, "Ann") == 1; }, 10000));
    const Absence saved = cardOf(screen, "Ann")->rows()[0]->absence();
    EXPECT_EQ(saved.days, 1.5);
    EXPECT_EQ(saved.type, AbsenceType::sickness);
    EXPECT_EQ(saved.startDate, at(2025, 10, 20));
    EXPECT_EQ(saved.endDate, at(2025, 10, 24));
    EXPECT_EQ(saved.note, "flu");
    EXPECT_EQ(saved.recordedByName, "Cal");
    // The hours box was hidden for Ann, so the record must carry no hours at all, not a zero.
    EXPECT_FALSE(saved.hours);

    // 1.25 days cannot be shown exactly in a field with one decimal, which displays 1.3. The test
    // uses this to tell a value that was kept from one read back out of the field.
    Absence old = storedAbsence("a-old", "e1", AbsenceType::holiday, at(2025, 5, 5), at(2025, 5, 7), 1.25);
    store(old);
    ASSERT_TRUE(processUntil([&] { return rowsOf(screen, "Ann") == 2; }, 10000));
    AbsenceDialog* edit = shown(screen->editAbsence(old));
    EXPECT_EQ(edit->windowTitle(), "Edit absence");
    EXPECT_EQ(edit->daysField()->text(), "1.3");
    // 5 to 9 May is a full working week and would count 5, but for an existing absence a change of
    // dates leaves the days alone.
    edit->pickedTo(QDate(2025, 5, 9));
    EXPECT_EQ(edit->daysField()->text(), "1.3") << "an old absence's days are set by hand";
    edit->saveButton()->click();
    // Safe to dereference because a-old was stored above and has already appeared as a row.
    ASSERT_TRUE(processUntil([&] { return stored("a-old")->endDate == at(2025, 5, 9); }, 10000));
    EXPECT_EQ(stored("a-old")->days, 1.25) << "the days shown as they were keep what was stored";
}

TEST_F(HolidayScreen, EachCardShowsItsEntitlementTakenBookedLeftAndPay)
{
    // Ann and Bea have contracted days, so their entitlement is days × 5.6: 5 gives 28 and 3 gives
    // 16.8. Cy has none and accrues from hours worked instead.
    auto& device = manager({onDays("e1", "Ann", 5), onDays("e2", "Bea", 3), onDays("e3", "Cy", std::nullopt)});
    // Eight weekly entries of 750 minutes make 6000 minutes, or 100 hours; 12.07% of that is
    // 12.07, shown as 12.1h. Eight weeks with work are also what the averaging chip reports.
    for (int week = 0; week < 8; ++week)
        await(devices.repository().saveTimeEntry(
            workedEntry(QString("t%1").arg(week), "e3", at(2025, 4, 7).addDays(7 * week), 750)));
    // Ann's four absences differ in type and status so that each figure has something to leave
    // out: a requested holiday, a declined sickness, a holiday still to come and a sickness that
    // counts.
    store(storedAbsence("a1", "e1", AbsenceType::holiday, at(2025, 6, 9), at(2025, 6, 11), 3));
    store(storedAbsence("a2", "e1", AbsenceType::holiday, at(2025, 7, 7), at(2025, 7, 7), 1, AbsenceStatus::requested));
    store(storedAbsence("a3", "e1", AbsenceType::sickness, at(2025, 5, 12), at(2025, 5, 13), 2, AbsenceStatus::declined));
    store(storedAbsence("a4", "e1", AbsenceType::sickness, at(2025, 5, 20), at(2025, 5, 20), 1));
    store(storedAbsence("a5", "e3", AbsenceType::holiday, at(2025, 6, 2), at(2025, 6, 2), 1));
    StaffHolidayScreen* screen = open(device);
    // Absences, worked hours and pay can arrive separately, so the wait asks for Ann's four rows
    // and also for Cy's accrual and both of his chips before anything is compared.
    ASSERT_TRUE(processUntil(
        [&] {
            EmployeeHolidayCard* ann = cardOf(screen, "Ann");
            EmployeeHolidayCard* cy = cardOf(screen, "Cy");
            return ann && ann->rows().size() == 4 && cy && cy->entitlementRow()->figure("Accrued") == "12.1h"
                && cy->entitlementRow()->chips().size() == 2;
        },
        10000));

    EmployeeHolidayCard* ann = cardOf(screen, "Ann");
    const HolidayEntitlementRow* annRow = ann->entitlementRow();
    EXPECT_EQ(annRow->figure("Entitlement"), "28d");
    EXPECT_EQ(annRow->figure("Taken"), "0d");
    EXPECT_EQ(annRow->figure("Booked"), "3d");
    // 28 days less the 3 booked is 25; counting the requested day as well would give 24.
    EXPECT_EQ(annRow->figure("Left"), "25d") << "booked comes off what is left; the requested one does not";
    EXPECT_EQ(annRow->figure("Sickness"), "1d") << "the declined sickness is not counted";
    // £468.75 over Ann's 37.5 hours is £12.50 an hour. Spread over 5 days it is £93.75 a day,
    // which is why the three-day holiday below is worth £281.25.
    EXPECT_EQ(annRow->figure("Holiday pay/week"), "£468.75");
    EXPECT_EQ(annRow->chips(), QStringList{"Normal weekly pay"});
    ASSERT_NE(ann->toApproveChip(), nullptr);
    EXPECT_EQ(ann->toApproveChip()->text(), "1 to approve");
    QStringList titles;
    QStringList chips;
    for (const AbsenceRow* row : ann->rows()) {
        // The parts are joined with spaces whether or not they are empty, so a sickness, which has
        // no pay text, ends in a space in the expected list.
        titles.append(row->title() + " " + row->amount() + " " + row->payText());
        // An approved absence has no status chip and goes in as an empty string, which keeps this
        // list in step with the rows.
        chips.append(row->statusChip() ? row->statusChip()->text() : QString());
    }
    EXPECT_EQ(titles, (QStringList{"Holiday · 7 Jul 1d £93.75", "Holiday · 9 Jun – 11 Jun 3d £281.25", "Sickness · 20 May 1d ",
                          "Sickness · 12 May – 13 May 2d "}))
        << "newest first; a holiday with the pay it is worth";
    EXPECT_EQ(chips, (QStringList{"Requested", "", "", "Declined"}));

    EXPECT_EQ(cardOf(screen, "Bea")->entitlementRow()->figure("Entitlement"), "16.8d");
    // figure() answers with an empty string for a figure that the row does not show, which is
    // different from one shown as 0d.
    EXPECT_EQ(cardOf(screen, "Bea")->entitlementRow()->figure("Booked"), "") << "no Booked while none is";
    EXPECT_EQ(cardOf(screen, "Bea")->findChild<QLabel*>("nothingRecorded")->text(), "Nothing recorded this holiday year");

    // Cy's leave is counted in hours and his one holiday carries none, so Taken stays at 0h and
    // all 12.1h are left, although the absence's own row still says 1d.
    const HolidayEntitlementRow* cyRow = cardOf(screen, "Cy")->entitlementRow();
    EXPECT_EQ(cyRow->figure("Taken"), "0h") << "a holiday without hours takes no hours";
    EXPECT_EQ(cyRow->figure("Left"), "12.1h");
    EXPECT_EQ(cyRow->chips(), (QStringList{"Accrues at 12.07%", "Averaged over 8 weeks"}));
    EXPECT_EQ(cardOf(screen, "Cy")->rows()[0]->amount(), "1d");

    // The row is built here without a screen, to reach balances that would be laborious to set up:
    // 5.6 days less 6 taken leaves -0.4.
    HolidayBalance overdrawn;
    overdrawn.entitlementDays = 5.6;
    overdrawn.takenDays = 6;
    const HolidayEntitlementRow over(overdrawn, 0, std::nullopt);
    EXPECT_EQ(over.figure("Left"), "-0.4d");
    EXPECT_EQ(over.chips(), QStringList{"Over entitlement"});
    // An empty balance has neither contracted days nor accrued hours, so the row explains what to
    // enter.
    const HolidayEntitlementRow unset(HolidayBalance{}, 0, HolidayPayInfo{HolidayPayBasis::rolledUp, 100, std::nullopt});
    ASSERT_NE(unset.notSetLine(), nullptr);
    EXPECT_EQ(unset.notSetLine()->text(), "Entitlement not set — enter contracted days/week on the employee, or record "
                                          "hours to accrue leave");
    // With accrued hours present the row has an entitlement basis, and the rolled-up pay basis
    // adds a chip of its own.
    HolidayBalance accrued;
    accrued.accruedHours = 20;
    EXPECT_EQ(HolidayEntitlementRow(accrued, 0, HolidayPayInfo{HolidayPayBasis::rolledUp, 100, std::nullopt}).chips(),
        (QStringList{"Accrues at 12.07%", "Paid as you earn (12.07%)"}));
}

TEST_F(HolidayScreen, TheYearStepsFromTheTwentyNinthOfFebruaryWithAMarchYear)
{
    // A year that starts in March ends on the last day of February, so its length and its final
    // date depend on leap years.
    PayrollConfig config;
    config.holidayYearStartMonth = 3;
    // Saved before the device is created and through a store of its own, so the device has to read
    // the start month as it would any shared setting.
    await(FirestorePayrollConfigRepository(devices.newStore(), kStaffStoreId).savePayrollConfig(config));
    auto& device = manager({onDays("e1", "Ann", 5)});
    // Until the saved month has been read the provider may give another one, and the ranges below
    // would then start in the wrong month.
    ASSERT_TRUE(processUntil([&] { return device.container->read(holidayYearStartMonthProvider) == 3; }, 10000));
    // 29 February 2024 is the last day of the year that began on 1 March 2023. The same date does
    // not exist a year later or earlier, so stepping must not skip or repeat a year because of it.
    device.container->notifier(selectedHolidayYearDateProvider).set(at(2024, 2, 29));
    StaffHolidayScreen* screen = open(device);
    EXPECT_EQ(screen->yearBar()->rangeText(), "1 Mar 2023 – 29 Feb 2024");
    screen->yearBar()->nextButton()->click();
    EXPECT_EQ(screen->yearBar()->rangeText(), "1 Mar 2024 – 28 Feb 2025");
    // Two steps back from the year starting in 2024 lead to the one starting in 2022, passing the
    // year the test began with.
    screen->yearBar()->previousButton()->click();
    screen->yearBar()->previousButton()->click();
    EXPECT_EQ(screen->yearBar()->rangeText(), "1 Mar 2022 – 28 Feb 2023");
}

TEST_F(HolidayScreen, WithoutThePermissionAbsencesAreRequestedAndAnApprovedOneIsReadOnly)
{
    auto& device = devices.add(StaffScreenDevices::kOwnOnly);
    // Without contracted days Ann's leave is kept in hours, which makes the dialog show its hours
    // box and the warning tested below.
    Employee ann = onDays("e1", "Ann", std::nullopt);
    // This link to the login u1 is what makes the one card shown Ann's own; Bea is employed too
    // but must not be listed.
    ann.appUserId = "u1";
    devices.employ(device, {ann, onDays("e2", "Bea", 5)});
    StaffScreenDevices::select(device, tillLogin("u1", "Ann"));
    const Absence approved = storedAbsence("a1", "e1", AbsenceType::holiday, at(2025, 5, 5), at(2025, 5, 5), 1);
    store(approved);
    StaffHolidayScreen* screen = open(device);
    ASSERT_TRUE(processUntil([&] { return screen->cards().size() == 1 && screen->cards()[0]->rows().size() == 1; }, 10000));
    EXPECT_FALSE(screen->ownHolidayBanner()->isHidden());

    screen->cards()[0]->addButton()->click();
    AbsenceDialog* request = shown(screen->findChild<AbsenceDialog*>());
    // With a single status on offer, a user without the permission can ask for leave but cannot
    // approve it.
    EXPECT_EQ(request->statusChoice()->count(), 1);
    EXPECT_EQ(request->statusChoice()->currentText(), "Requested");
    EXPECT_FALSE(request->hoursBox()->isHidden()) << "Ann's leave is kept in hours";
    EXPECT_FALSE(request->hoursWarning()->isHidden()) << "a holiday without hours";
    request->hoursField()->setText("7.5");
    EXPECT_TRUE(request->hoursWarning()->isHidden());
    request->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return screen->cards()[0]->rows().size() == 2; }, 10000));
    // Rows run newest first, so the new request comes before the approved absence of 5 May.
    const Absence asked = screen->cards()[0]->rows()[0]->absence();
    EXPECT_EQ(asked.status, AbsenceStatus::requested);
    EXPECT_EQ(asked.hours, 7.5);

    AbsenceDialog* locked = shown(screen->editAbsence(approved));
    // For a locked absence the save and delete buttons are not created at all, so code using these
    // accessors has to allow for null.
    EXPECT_EQ(locked->saveButton(), nullptr);
    EXPECT_EQ(locked->deleteButton(), nullptr);
    EXPECT_FALSE(locked->typeChoice()->isEnabled());
    EXPECT_EQ(locked->statusChoice()->currentText(), "Approved");
    locked->cancelButton()->click();
}

TEST_F(HolidayScreen, TheScreenSaysWhenNobodyIsListedOrTheAbsencesCannotBeRead)
{
    // No employee is given to this device, so nobody is listed for the login. The record button is
    // hidden, and calling recordAbsence() directly must still open nothing.
    auto& unlinked = devices.add(StaffScreenDevices::kOwnOnly);
    StaffScreenDevices::select(unlinked, tillLogin("u8", "Dee"));
    StaffHolidayScreen* empty = open(unlinked);
    EXPECT_FALSE(empty->emptyState()->isHidden());
    EXPECT_TRUE(empty->recordButton()->isHidden());
    EXPECT_EQ(empty->recordAbsence(std::nullopt), nullptr);

    auto& refused = devices.add(StaffScreenDevices::kEveryone);
    // Refused before the screen opens, so its first attempt to listen for absences fails while the
    // employees still load.
    refused.refusing->refuseListens("absences");
    devices.employ(refused, {onDays("e1", "Ann", 5), onDays("e2", "Bea", 5)});
    StaffScreenDevices::select(refused, tillLogin("u9", "Cal"));
    StaffHolidayScreen* screen = open(refused);
    // The refused absences and the listed employees arrive in either order.
    ASSERT_TRUE(processUntil(
        [&] { return !screen->errorBanner()->isHidden() && !screen->recordButton()->isHidden(); }, 10000));
    EXPECT_EQ(screen->errorText(), "Could not read absences: " + test::RefusingStore::kRefusedRead);
    // A failed read of absences does not block recording one; two employees are listed here, so
    // the choice is shown, unlike the dialog for Ann alone.
    AbsenceDialog* any = shown(screen->recordAbsence(std::nullopt));
    ASSERT_NE(any, nullptr);
    EXPECT_FALSE(any->employeeChoice()->isHidden());
    EXPECT_EQ(any->employeeChoice()->currentText(), "Ann") << "the first listed preselected";
    any->cancelButton()->click();
}

// Two devices inside one absence at once: one approves it while the other edits its dates.
class HolidayTwoDevices : public ::testing::TestWithParam<Backend> {
protected:
    // Brings both screens to the same starting point. It waits until each shows the one requested
    // absence, so a later refusal comes from what the test does and not from a screen that had not
    // loaded yet.
    void SetUp() override
    {
        for (StaffScreenDevices::Device* device : {&a, &b}) {
            devices.employ(*device, {hourlyEmployee("e1", "Ann")});
            StaffScreenDevices::select(*device, tillLogin(device == &a ? "u8" : "u9", device == &a ? "Dee" : "Cal"));
        }
        await(devices.repository().saveAbsence(requested));
        for (StaffScreenDevices::Device* device : {&a, &b}) {
            auto* screen = new StaffHolidayScreen(*device->container, device->window.get());
            screen->show();
            ASSERT_TRUE(processUntil([&] { return screen->cards().size() == 1 && screen->cards()[0]->rows().size() == 1; }, 10000));
            (device == &a ? screenA : screenB) = screen;
        }
    }
    // value(0) gives a default Absence when nothing is stored, so a read that finds no record does
    // not crash the wait around it.
    Absence storedNow() { return await(devices.repository().getAbsences(at(2025, 1, 1), at(2026, 1, 1))).records.value(0); }
    static AbsenceDialog* shown(AbsenceDialog* dialog)
    {
        EXPECT_TRUE(processUntil([&] { return dialog->isVisible(); }));
        return dialog;
    }
    // Picks the entry by its text, so it works whatever the position, but it needs a login that is
    // offered Approved.
    static void approve(AbsenceDialog* dialog) { dialog->statusChoice()->setCurrentIndex(dialog->statusChoice()->findText("Approved")); }

    // Declared ahead of a and b because their initialisers call add() on it.
    StaffScreenDevices devices{GetParam()};
    StaffScreenDevices::Device& a = devices.add(StaffScreenDevices::kEveryone);
    StaffScreenDevices::Device& b = devices.add(StaffScreenDevices::kEveryone);
    // The copy that dialogs on both devices start from. It never changes, so once one device has
    // saved, it stands for the outdated version.
    const Absence requested
        = storedAbsence("a1", "e1", AbsenceType::holiday, at(2025, 7, 7), at(2025, 7, 8), 2, AbsenceStatus::requested);
    StaffHolidayScreen* screenA = nullptr;
    StaffHolidayScreen* screenB = nullptr;
};

TEST_P(HolidayTwoDevices, AnEditOfTheAbsenceAsItWasIsRefusedOnceTheOtherApprovedIt)
{
    // Both dialogs are open before either saves, so the two begin from the same requested absence.
    AbsenceDialog* approval = shown(screenA->editAbsence(requested));
    AbsenceDialog* edit = shown(screenB->editAbsence(requested));
    approve(approval);
    approval->saveButton()->click();
    // The approval must be in the store before B saves; otherwise B's edit could win the race and
    // nothing would be refused.
    ASSERT_TRUE(processUntil([&] { return storedNow().status == AbsenceStatus::approved; }, 10000));

    edit->pickedTo(QDate(2025, 7, 10));
    edit->saveButton()->click();
    ASSERT_TRUE(processUntil(
        [&] {
            for (const QString& message : StaffScreenDevices::messages(b)) {
                if (message.startsWith("Could not save the absence: Another device changed this absence meanwhile."))
                    return true;
            }
            return false;
        },
        10000));
    EXPECT_EQ(storedNow().status, AbsenceStatus::approved) << "the approval stays";
    // B asked for 10 July; the end date still being 8 July shows that the edit was refused whole
    // and not merged with the approval.
    EXPECT_EQ(storedNow().endDate, at(2025, 7, 8)) << "and the refused edit wrote nothing";
    // Looks the card and row up afresh on each try, as the reload may replace them.
    EXPECT_TRUE(processUntil(
        [&] { return screenB->cards()[0]->rows()[0]->absence().status == AbsenceStatus::approved; }, 10000))
        << "B shows the absence as read again";
}

TEST_P(HolidayTwoDevices, AnApprovalLandingBetweenTheReadAndTheWriteRefusesTheEdit)
{
    AbsenceDialog* edit = shown(screenB->editAbsence(requested));
    edit->pickedTo(QDate(2025, 7, 10));
    // Armed before the click so that the gate catches the write belonging to this save. The
    // approval can then land after B has read the absence and before its write goes through, a gap
    // that a check at reading time alone would not cover.
    b.gate->holdNext("absences");
    edit->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return b.gate->holding(); }, 10000)) << "B has read the absence and is writing";

    // A is not held by B's gate, so its approval can complete while B waits.
    AbsenceDialog* approval = shown(screenA->editAbsence(requested));
    approve(approval);
    approval->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return storedNow().status == AbsenceStatus::approved; }, 10000));
    // Released once the approval is known to be stored, so B's write meets a record that has
    // changed since it was read.
    b.gate->release();
    ASSERT_TRUE(processUntil(
        [&] {
            for (const QString& message : StaffScreenDevices::messages(b)) {
                // Matches just the beginning, leaving open which reason is given when the refusal
                // comes at the write.
                if (message.startsWith("Could not save the absence: "))
                    return true;
            }
            return false;
        },
        10000));
    const Absence now = storedNow();
    EXPECT_EQ(now.status, AbsenceStatus::approved);
    EXPECT_EQ(now.endDate, at(2025, 7, 8));

    // Opened from the old requested copy although the absence is approved by now, so the delete
    // rests on an outdated version just as the edit did.
    AbsenceDialog* removal = shown(screenB->editAbsence(requested));
    removal->deleteButton()->click();
    ASSERT_TRUE(processUntil(
        [&] { return StaffScreenDevices::messages(b).filter("Could not delete the absence: ").size() == 1; }, 10000));
    EXPECT_EQ(storedNow().status, AbsenceStatus::approved) << "a delete of the absence as it was is refused too";
}

INSTANTIATE_TEST_SUITE_P(Stores, HolidayTwoDevices, ::testing::Values(Backend::Local, Backend::Cloud), backendName);

} // namespace
