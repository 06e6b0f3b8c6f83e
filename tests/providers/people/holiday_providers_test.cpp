/*
 * Checks that holiday balances and holiday pay follow the absences and time entries as these
 * change. Records are written through a repository on a store of its own and reach the device's
 * providers by delivery, so results are awaited with the EVENTUALLY checks before exact figures
 * are compared. Ann (e1) has contracted days and hours while Bea (e2) has neither, which takes
 * them through the two ways of working out entitlement and pay.
 */
#include "models/accounts/app_user.h"
#include "providers/accounts/staff_providers.h"
#include "providers/people/absence_providers.h"
#include "providers/people/holiday_pay_providers.h"
#include "providers/people/holiday_year_providers.h"
#include "providers/people/staff_test_devices.h"
#include "providers/people/staff_visibility_providers.h"
#include "repositories/people/firestore_staff_repository.h"

using namespace ravelin;
using namespace ravelin::staff_test;
using ravelin::test::await;

namespace {

// The status stays at the model's default, which the balances count; a declined holiday has to set
// it. The days are passed in and not derived from the dates.
Absence approvedHoliday(const QString& id, const QString& employee, const QDateTime& start, const QDateTime& end, double days)
{
    Absence absence;
    absence.id = id;
    absence.employeeId = employee;
    absence.startDate = start;
    absence.endDate = end;
    absence.days = days;
    absence.lastUpdated = start;
    return absence;
}

TimeEntry paidDay(const QString& id, const QString& employee, const QDateTime& date, int minutes)
{
    TimeEntry entry;
    entry.id = id;
    entry.employeeId = employee;
    entry.date = date;
    entry.minutes = minutes;
    entry.lastUpdated = date;
    return entry;
}

class HolidayProviders : public ::testing::Test {
protected:
    void SetUp() override
    {
        Employee fixed = staffEmployee("e1", "Ann Archer", QString("u1"));
        fixed.contractedDaysPerWeek = 5;
        fixed.contractedHoursPerWeek = 40;
        devices.employ(device, {fixed, staffEmployee("e2", "Bea Baxter")});
        AppUser manager;
        manager.id = "u1";
        manager.name = "Ann";
        device.notifier(currentAppUserProvider).select(manager);
        // Both employees have to be visible, as the balances and pay are read for each of them by
        // id.
        ASSERT_EQ(device.read(visibleEmployeesProvider).size(), 2);
    }

    // The order of these members matters: device refers into devices, and staff takes its store
    // from it, so devices must be constructed first.
    StaffDevices devices{Backend::Local};
    state::ProviderContainer& device =
        devices.add({state::overrideWithValue(currentPermissionsProvider, QSet<QString>{kStaffHoursAllPermission})});
    FirestoreStaffRepository staff{devices.newStore(), kStoreId};
};

TEST_F(HolidayProviders, BalancesFollowTheYearsAbsencesAndHoursLive)
{
    // 2 June 2025: the holiday year from 1 April. A holiday over its start counts by share.
    await(staff.saveAbsence(approvedHoliday("spring", "e1", at(2025, 3, 27), at(2025, 4, 5), 7)));
    await(staff.saveAbsence(approvedHoliday("summer", "e1", at(2025, 7, 1), at(2025, 7, 3), 3)));
    Absence declined = approvedHoliday("no", "e1", at(2025, 5, 1), at(2025, 5, 1), 1);
    declined.status = AbsenceStatus::declined;
    await(staff.saveAbsence(declined));
    // 6000 minutes are the 100 hours from which Bea's accrual is worked out below.
    await(staff.saveTimeEntry(paidDay("t1", "e2", at(2025, 5, 6), 6000)));

    // The result is dropped: this read sets the provider going, and the balances fill in as the
    // store delivers.
    device.read(holidayBalancesProvider);
    ASSERT_EVENTUALLY_EQ(device.read(holidayBalancesProvider).size(), 2);
    // Waited for separately, since a balance can be listed before the hours have arrived.
    ASSERT_EVENTUALLY_TRUE(device.read(holidayBalancesProvider).value("e2").accruedHours.has_value());
    const HolidayBalance ann = device.read(holidayBalancesProvider).value("e1");
    EXPECT_EQ(ann.entitlementDays, 28);
    // 27 March to 5 April is ten days, five of them from 1 April on, so half of the 7 days, 3.5,
    // falls in this year.
    EXPECT_DOUBLE_EQ(ann.takenDays, 7 * 0.5);
    // Only the summer holiday, which starts after 2 June; the declined day counts neither as
    // booked nor as taken.
    EXPECT_DOUBLE_EQ(ann.bookedDays, 3);
    // 5.6 weeks of leave over the 46.4 weeks left to work in a year: 100 hours accrue about 12.07.
    EXPECT_NEAR(*device.read(holidayBalancesProvider).value("e2").accruedHours, 100 * 5.6 / 46.4, 1e-9);

    // Moving to the year before shows the other half of the spring holiday.
    device.notifier(selectedHolidayYearDateProvider).set(at(2025, 1, 15));
    EXPECT_EVENTUALLY_EQ(device.read(holidayBalancesProvider).value("e1").takenDays, 7 * 0.5);
    EXPECT_EQ(device.read(holidayYearProvider), (holiday_entitlement::HolidayYear{at(2024, 4, 1), at(2025, 3, 31)}));
}

TEST_F(HolidayProviders, PaidWeeksAndHolidayPayFollowTheEntriesWithoutReadingThemAgain)
{
    // Bea, paid by the hour without contracted days, worked 20 hours in each of two weeks.
    await(staff.saveTimeEntry(paidDay("w1", "e2", at(2025, 5, 19), 1200)));
    await(staff.saveTimeEntry(paidDay("w2", "e2", at(2025, 5, 26), 1200)));
    device.read(holidayPayInfoProvider);
    ASSERT_EVENTUALLY_TRUE(device.read(holidayPayInfoProvider).value("e2").weeklyPay.has_value());
    HolidayPayInfo bea = device.read(holidayPayInfoProvider).value("e2");
    EXPECT_EQ(bea.basis, HolidayPayBasis::fiftyTwoWeekAverage);
    // 1200 minutes are 20 hours, and 250 a week means 12.50 an hour. Only the two weeks with pay
    // are averaged, not the empty ones around them.
    EXPECT_DOUBLE_EQ(*bea.weeklyPay, 250);
    EXPECT_EQ(bea.average->weeks, 2);
    const HolidayPayInfo ann = device.read(holidayPayInfoProvider).value("e1");
    EXPECT_EQ(ann.basis, HolidayPayBasis::normalWeeklyPay);
    // Ann's pay comes from her contract, without any entries: 40 hours at 12.50.
    EXPECT_DOUBLE_EQ(*ann.weeklyPay, 500);

    // A third week arrives through the live list.
    await(staff.saveTimeEntry(paidDay("w3", "e2", at(2025, 5, 12), 2400)));
    EXPECT_EVENTUALLY_EQ(device.read(holidayPayInfoProvider).value("e2").average->weeks, 3);
    bea = device.read(holidayPayInfoProvider).value("e2");
    // The added week is 40 hours, so 500, and the average rises from 250 to about 333.33.
    EXPECT_DOUBLE_EQ(*bea.weeklyPay, (250 + 250 + 500) / 3.0);
}

} // namespace
