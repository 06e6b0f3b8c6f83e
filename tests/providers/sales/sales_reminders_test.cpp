/*
 * Counts the sounds played for online sales and their reminders as time moves on in steps of a
 * minute. Each test places sales, starts the monitor with reminders on and waits for the first
 * poll, which plays the first sound. After that minutes() lets polls and reminders fall due in
 * their order, and sounded() gives the running total since the list of sounds was last cleared.
 * Expected totals therefore include the sound of the sale itself.
 */
#include "providers/sales/monitor_shop.h"

using namespace ravelin;
using namespace ravelin::test;

namespace {

// The monitor with reminders on (every 300 s, at most 3 unless set otherwise).
struct SalesRemindersTest : MonitorShop {
    QString gin = product("Kestrel Gin", 4);

    // The reminder settings are handed to startDevice() and the monitor is enabled only
    // afterwards, so its first poll already runs with them. A maximum below 1 means no limit.
    state::ProviderContainer& start(qint64 maximum = 3)
    {
        state::ProviderContainer& c = startDevice(a, [&](state::ProviderContainer& x) {
            x.notifier(salesAlertReminderEnabledProvider).set(true);
            x.notifier(salesAlertReminderMaxCountProvider).set(maximum);
        });
        enable(c);
        return c;
    }
    int sounded() const { return int(a.sounds->played.size()); }
    // Moves on a minute at a time, the polls answered as they come.
    void minutes(int count)
    {
        // Time moves in single minutes because a poll has to be answered before the next reminder
        // is judged; one long jump would pass over the answers in between.
        for (int i = 0; i < count; ++i) {
            advance(60);
            EXPECT_TRUE(processUntil([&] { return !a.state().isPolling; }, 20'000));
        }
    }
};

TEST_F(SalesRemindersTest, ANewOnlineSaleSoundsAtOnceAndThenEveryIntervalUpToTheMaximum)
{
    struct Case {
        const char* name;
        qint64 maximum;
        int afterHour;
    };
    for (const Case& c : {Case{"the defaults", 3, 4}, Case{"no limit", 0, 13}, Case{"below 1 is no limit", -2, 13}}) {
        SCOPED_TRACE(c.name);
        // The rounds share one fixture, so the sounds, the poll count and the clock are put back
        // each time. Without the reset of pollsEnded, polled(a, 1) would be met by the round
        // before.
        a.slot.stop();
        a.sounds->played.clear();
        a.pollsEnded = 0;
        now = QDateTime(QDate(2026, 6, 10), QTime(9, 30));
        sale({line("Kestrel Gin", gin)}, shop, true, 1);
        start(c.maximum);
        ASSERT_TRUE(polled(a, 1));
        EXPECT_EQ(sounded(), 1);
        minutes(4);
        EXPECT_EQ(sounded(), 1);
        minutes(1);
        EXPECT_EQ(sounded(), 2) << "5 minutes later";
        minutes(10);
        // By 15 minutes there is the first sound and three reminders, 4 in each case. Over the
        // whole hour no limit gives 1 + 60 / 5 = 13, while a maximum of 3 stays at 4.
        EXPECT_EQ(sounded(), std::min(4, c.afterHour)) << "at 10 and 15 minutes";
        minutes(45);
        EXPECT_EQ(sounded(), c.afterHour);
    }
}

TEST_F(SalesRemindersTest, RemindersStopOutsideShopHoursButTheFirstSoundPlays)
{
    now = QDateTime(QDate(2026, 6, 10), QTime(16, 57));
    sale({line("Kestrel Gin", gin)}, shop, true, 1);
    // No limit is set, so the silence after closing can't be put down to the maximum.
    start(0);
    ASSERT_TRUE(polled(a, 1));
    EXPECT_EQ(sounded(), 1);
    minutes(30);
    EXPECT_EQ(sounded(), 1) << "the reminder fell at 17:02, after closing";
    sale({line("Kestrel Gin", gin)}, shop, true, 0);
    minutes(31);
    EXPECT_EQ(sounded(), 2) << "a new sale sounds whatever the hours";
}

TEST_F(SalesRemindersTest, InStoreSalesNeverSoundAndOnePollSoundsOnce)
{
    sale({line("Kestrel Gin", gin)}, shop, false, 3);
    start();
    ASSERT_TRUE(polled(a, 1));
    EXPECT_EQ(sounded(), 0);
    minutes(20);
    EXPECT_EQ(sounded(), 0);
    sale({line("Kestrel Gin", gin)}, shop, true, 0);
    sale({line("Kestrel Gin", gin)}, shop, true, 0);
    // Two minutes are enough for the next poll but not for a reminder at five, so the one sound is
    // that of the poll.
    minutes(2);
    EXPECT_EQ(sounded(), 1) << "two online sales in one poll";
}

TEST_F(SalesRemindersTest, ASecondSaleStartsAFreshCount)
{
    sale({line("Kestrel Gin", gin)}, shop, true, 1);
    start(2);
    ASSERT_TRUE(polled(a, 1));
    minutes(10);
    EXPECT_EQ(sounded(), 3) << "the sale and two reminders";
    sale({line("Kestrel Gin", gin)}, shop, true, 0);
    // The new sale is found at minute 12. Its reminders fall at 17 and 22, so minute 15 is silent
    // and minute 25 stands at 3 + 1 + 2 = 6.
    minutes(2);
    EXPECT_EQ(sounded(), 4);
    minutes(3);
    EXPECT_EQ(sounded(), 4) << "the interval starts from the new sale";
    minutes(10);
    EXPECT_EQ(sounded(), 6) << "two more, counted afresh";
}

TEST_F(SalesRemindersTest, OpeningTheOrdersSilencesWithoutAcknowledgingAndDismissingEveryOnlineAlertStops)
{
    sale({line("Kestrel Gin", gin)}, shop, true, 1);
    state::ProviderContainer& c = start(0);
    ASSERT_TRUE(polled(a, 1));
    // Silencing holds for the sales known so far: the alert stays unread, and the next online sale
    // starts the sounds again.
    a.monitor().silenceReminders();
    minutes(20);
    EXPECT_EQ(sounded(), 1);
    EXPECT_EQ(c.read(unreadAlertCountProvider), 1);

    // A new online sale sounds again; dismissing the online ones stops the reminders
    // while an in-store sale stays unread.
    sale({line("Kestrel Gin", gin)}, shop, true, 0);
    sale({line("Kestrel Gin", gin)}, shop, false, 0);
    minutes(2);
    EXPECT_EQ(sounded(), 2);
    // Dismissing changes the monitor's list, so the loop goes over a copy of it.
    for (const SaleAlert& alert : QList<SaleAlert>(a.state().alerts)) {
        if (alert.isOnline)
            a.monitor().dismissAlert(alert.id);
    }
    minutes(20);
    EXPECT_EQ(sounded(), 2);
    EXPECT_EQ(c.read(unreadAlertCountProvider), 1);
}

TEST_F(SalesRemindersTest, WithTheSoundOffNothingSounds)
{
    sale({line("Kestrel Gin", gin)}, shop, true, 1);
    state::ProviderContainer& c = startDevice(a, [&](state::ProviderContainer& x) {
        x.notifier(salesAlertReminderEnabledProvider).set(true);
        // The sound setting stands above the reminder setting: with it off, neither the first
        // sound nor a reminder plays.
        x.notifier(salesAlertSoundEnabledProvider).set(false);
    });
    enable(c);
    ASSERT_TRUE(polled(a, 1));
    minutes(20);
    EXPECT_EQ(sounded(), 0);
}

} // namespace
