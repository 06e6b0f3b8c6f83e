#include "platform/value_releaser.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using ravelin::platform::ValueReleaser;
using ravelin::test::processUntil;

namespace {

// Where each value was freed, and a gate a value can hold its freeing at.
struct FreeLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread::id> freedOn;
    // The scheduling policy and niceness of the thread that freed the last value.
    int policy = -1;
    int niceness = 0;
    bool gateOpen = true;
    int atGate = 0;

    int freed()
    {
        const std::lock_guard lock(mutex);
        return static_cast<int>(freedOn.size());
    }
    int waitingAtGate()
    {
        const std::lock_guard lock(mutex);
        return atGate;
    }
    int freedBy(std::thread::id thread)
    {
        const std::lock_guard lock(mutex);
        return static_cast<int>(std::count(freedOn.cbegin(), freedOn.cend(), thread));
    }
    void setGate(bool open)
    {
        {
            const std::lock_guard lock(mutex);
            gateOpen = open;
        }
        changed.notify_all();
    }
};

// A large value whose freeing is logged; one made `gated` waits at the gate first.
struct Probe {
    Probe(std::shared_ptr<FreeLog> log, bool gated = false) : log(std::move(log)), gated(gated), payload(100'000, 'x') {}
    ~Probe()
    {
        std::unique_lock lock(log->mutex);
        if (gated) {
            ++log->atGate;
            log->changed.wait(lock, [this] { return log->gateOpen; });
        }
        log->freedOn.push_back(std::this_thread::get_id());
#ifdef Q_OS_LINUX
        log->policy = ::sched_getscheduler(0);
        log->niceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
#endif
        log->changed.notify_all();
    }
    std::shared_ptr<FreeLog> log;
    bool gated;
    std::vector<char> payload;
};

} // namespace

TEST(ValueReleaser, EveryValueIsFreedOffTheCallersThreadWhileEveryCoreIsBusy)
{
    auto log = std::make_shared<FreeLog>();
    std::atomic<bool> spin = true;
    std::vector<std::thread> busy;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        busy.emplace_back([&spin] {
            while (spin.load(std::memory_order_relaxed)) {
            }
        });
    {
        ValueReleaser releaser;
        for (int i = 0; i < 40; ++i)
            releaser.release(std::make_unique<Probe>(log));
        EXPECT_TRUE(processUntil([&] { return log->freed() == 40; }, 60'000));
        spin = false;
    }
    for (std::thread& thread : busy)
        thread.join();
    EXPECT_EQ(log->freedBy(std::this_thread::get_id()), 0);
#ifdef Q_OS_LINUX
    // Below the caller's priority but in its class: an idle-class thread could wait for
    // as long as every core stays busy.
    EXPECT_EQ(log->policy, SCHED_OTHER);
    EXPECT_GT(log->niceness, ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))));
#endif
}

TEST(ValueReleaser, PastItsCapacityTheCallerFreesTheValueAndNothingIsLost)
{
    auto log = std::make_shared<FreeLog>();
    ValueReleaser releaser(3);
    log->setGate(false);
    releaser.release(std::make_unique<Probe>(log, true));
    // While the thread frees the gated value, three more wait and the last two are the caller's.
    ASSERT_TRUE(processUntil([&] { return log->waitingAtGate() == 1; }));
    for (int i = 0; i < 5; ++i)
        releaser.release(std::make_unique<Probe>(log));
    EXPECT_EQ(log->freedBy(std::this_thread::get_id()), 2);
    log->setGate(true);
    EXPECT_TRUE(processUntil([&] { return log->freed() == 6; }));
}

TEST(ValueReleaser, LettingGoFreesWhatStillWaitsFromAnyThreadEvenItsOwn)
{
    struct Row {
        const char* name;
        bool lastHolderFreedOnItsThread;
    };
    for (const Row row : {Row{"the owner lets go", false}, Row{"the last holder is a value it frees", true}}) {
        SCOPED_TRACE(row.name);
        auto log = std::make_shared<FreeLog>();
        auto releaser = std::make_shared<ValueReleaser>();
        log->setGate(false);
        releaser->release(std::make_unique<Probe>(log, true));
        if (row.lastHolderFreedOnItsThread)
            releaser->release(std::shared_ptr<ValueReleaser>(releaser));
        for (int i = 0; i < 20; ++i)
            releaser->release(std::make_unique<Probe>(log));
        std::thread opener([log] { log->setGate(true); });
        releaser.reset();
        opener.join();
        if (!row.lastHolderFreedOnItsThread) {
            EXPECT_EQ(log->freed(), 21);
        }
        EXPECT_TRUE(processUntil([&] { return log->freed() == 21; }));
        EXPECT_EQ(log->freedBy(std::this_thread::get_id()), 0);
    }
}
