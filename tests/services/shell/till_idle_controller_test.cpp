/*
 * Checks the idle watch of the till, the wake lock that keeps the display on, and the device id.
 * The idle tests replace the clock and the wake lock in a provider container, then move time by
 * hand and tick the controller, so no test waits. After 600 idle seconds the selected user is
 * cleared, and after 720 the watch stands down and gives up its hold on the display. Arming is
 * counted per screen, while the wake lock is held by named reasons.
 */
#include "platform/box_store.h"
#include "platform/screen_wake_lock.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "providers/accounts/staff_providers.h"
#include "providers/shell/till_idle_providers.h"
#include "services/shell/keep_screen_awake.h"
#include "services/shell/till_idle_controller.h"
#include "services/shell/wakelock_coordinator.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Keeps every call in order, so a comparison with {true, false} also proves that the display was
// not switched on or off more often than needed.
class RecordingWakeLock : public platform::ScreenWakeLock {
public:
    void setOn(bool on) override { calls.push_back(on); }
    std::vector<bool> calls;
};

// The clock override reads now through this at each call, so changing now is enough to move time
// for the controller. The lock is declared before the container because the container's
// initialiser uses it.
struct IdleFixture : ::testing::Test {
    QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
    std::shared_ptr<RecordingWakeLock> lock = std::make_shared<RecordingWakeLock>();
    state::ProviderContainer container{{
        state::overrideWithValue<std::function<QDateTime()>>(clockProvider, [this] { return now; }),
        state::overrideWithValue<std::shared_ptr<platform::ScreenWakeLock>>(screenWakeLockProvider, lock),
    }};
    std::shared_ptr<TillIdleController> idle = container.read(tillIdleProvider);
    std::shared_ptr<WakelockCoordinator> wakelock = container.read(wakelockCoordinatorProvider);

    void selectUser() { container.notifier(currentAppUserProvider).select(AppUser{.id = "u1", .name = "Ann"}); }
    bool userSelected() { return container.read(currentAppUserProvider).has_value(); }
    // One tick per call, however large the step: a single advance(3600) acts as one late tick, not
    // as an hour of regular ones.
    void advance(int seconds)
    {
        now = now.addSecs(seconds);
        idle->onTick();
    }
};

TEST_F(IdleFixture, SixHundredIdleSecondsClearTheUserOnceAndSevenHundredTwentyStandDown)
{
    selectUser();
    idle->arm();
    EXPECT_TRUE(idle->isTicking());
    EXPECT_TRUE(wakelock->isHeld("till_idle"));
    advance(580);
    EXPECT_TRUE(userSelected());
    advance(20);
    EXPECT_FALSE(userSelected());
    // Selecting a user does not count as interaction, so the idle time runs on from 600 s.
    selectUser();
    advance(20); // 620 s: not cleared a second time
    EXPECT_TRUE(userSelected());
    advance(100); // 720 s
    EXPECT_FALSE(idle->isActive());
    EXPECT_FALSE(idle->isTicking());
    EXPECT_FALSE(wakelock->isHeld("till_idle"));
    EXPECT_EQ(lock->calls, (std::vector<bool>{true, false}));
}

TEST_F(IdleFixture, PointerInteractionResetsTheIdleTime)
{
    selectUser();
    idle->arm();
    advance(500);
    idle->registerInteraction();
    // 1,000 s since arming but only 500 since the touch, so the user stays. Another 100 s brings
    // it to 600.
    advance(500);
    EXPECT_TRUE(userSelected());
    advance(100);
    EXPECT_FALSE(userSelected());
}

TEST_F(IdleFixture, APaymentInProgressNeverClearsTheUser)
{
    selectUser();
    idle->arm();
    container.notifier(posPaymentBusyProvider).set(true);
    // 2,000 s in small steps passes both the 600 and the 720 s marks, and neither takes effect
    // while the payment is busy.
    for (int i = 0; i < 100; ++i)
        advance(20);
    EXPECT_TRUE(userSelected());
    EXPECT_TRUE(idle->isActive());
}

TEST_F(IdleFixture, TwoTillScreensArmAndDisarmTogether)
{
    idle->arm();
    idle->arm();
    idle->disarm();
    EXPECT_TRUE(idle->isActive());
    idle->disarm();
    EXPECT_FALSE(idle->isActive());
    EXPECT_FALSE(wakelock->isHeld("till_idle"));
}

// Holds the watch armed for as long as the object lives; the base class does the work, given the
// controller.
struct TillScreenState : KeepScreenAwake {
    explicit TillScreenState(state::ProviderContainer& container) : KeepScreenAwake(container.read(tillIdleProvider))
    {
    }
};

TEST_F(IdleFixture, TillScreenStatesArmTheWatchWhileTheyExist)
{
    auto till = std::make_unique<TillScreenState>(container);
    EXPECT_TRUE(idle->isActive());
    EXPECT_TRUE(wakelock->isHeld("till_idle"));
    {
        const TillScreenState payment(container);
        EXPECT_EQ(idle->armCount(), 2);
    }
    EXPECT_EQ(idle->armCount(), 1);
    EXPECT_TRUE(idle->isActive());
    till.reset();
    EXPECT_EQ(idle->armCount(), 0);
    EXPECT_FALSE(idle->isActive());
    // The second screen raised only the arm count. The display was switched on once and off once.
    EXPECT_EQ(lock->calls, (std::vector<bool>{true, false}));
}

TEST_F(IdleFixture, AfterTheUserWasClearedClosingTheTillLeavesTheWatchToItsOwnEnd)
{
    selectUser();
    idle->arm();
    advance(600);
    // Once the user has been cleared, the last disarm no longer stops the watch. It runs until 720
    // s, here 600 + 120.
    idle->disarm();
    EXPECT_TRUE(idle->isActive());
    advance(120);
    EXPECT_FALSE(idle->isActive());
}

TEST_F(IdleFixture, ANightWithoutTicksStandsDownWithoutClearing)
{
    selectUser();
    idle->arm();
    // The first tick already finds the time past 720 s, and standing down takes precedence over
    // clearing, so the user remains selected.
    advance(3600);
    EXPECT_TRUE(userSelected());
    EXPECT_FALSE(idle->isActive());
}

TEST(WakelockCoordinator, TheDisplaySleepsOnlyWhenTheLastReasonGoes)
{
    auto lock = std::make_shared<RecordingWakeLock>();
    WakelockCoordinator coordinator(lock);
    coordinator.acquire("till_idle");
    coordinator.acquire("stripe_reader");
    // A reason is held once however often it is acquired, so the single release below ends it.
    // This differs from the controller's arm count.
    coordinator.acquire("till_idle");
    coordinator.release("till_idle");
    EXPECT_TRUE(coordinator.isAwake());
    coordinator.release("absent");
    coordinator.release("stripe_reader");
    EXPECT_EQ(lock->calls, (std::vector<bool>{true, false}));
}

TEST(DeviceId, CreatedOnceAndKeptAcrossRestarts)
{
    // Outlives both runs, so the second store opens the files the first one left. The directory is
    // deleted at the end of the test.
    QTemporaryDir dir;
    QString first;
    for (int run = 0; run < 2; ++run) {
        platform::BoxStore boxes;
        boxes.init(dir.path());
        ravelin::test::await(boxes.open("device_info"));
        // Declared after the store it points to, so it is destroyed first in each run.
        state::ProviderContainer container{{state::overrideWithValue(boxStoreProvider, &boxes)}};
        const QString id = container.read(deviceIdProvider);
        EXPECT_EQ(id.size(), 36);
        if (run == 0)
            first = id;
        else
            EXPECT_EQ(id, first);
    }
}

} // namespace
