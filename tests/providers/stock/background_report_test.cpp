/*
 * Checks how a report built off the main thread follows the requests made for it. The report
 * watches the asked number; each change runs its plan again, which gives either a state to show at
 * once or a function to build the result. Results come back while the test processes events, and
 * one that belongs to an older request must be dropped. A gate lets a test hold one build back and
 * decide the order in which two of them finish.
 */
#include "providers/stock/background_report.h"
#include "providers/stock/overstock_providers.h"
#include "providers/value_releaser_provider.h"
#include "state/provider_container.h"
#include "support/busy_pool.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QSemaphore>

#include <atomic>
#include <memory>
#include <stdexcept>

using namespace ravelin;
using namespace ravelin::test;

namespace {

using Report = state::AsyncValue<int>;
using Plan = BackgroundReportPlan<int>;

// The report of the asked number: its square, worked out once the number's gate (if it
// has one) is opened; 0 is not ready yet and a negative number fails.
struct SquareGates {
    QSemaphore first;
    // The default gates nothing, as a negative number throws before it is compared with this. A
    // test sets it before asking for any number, because the builder reads it without a lock.
    int gated = -1;
    // Atomic because the building thread sets it while the test's thread polls it.
    std::atomic<bool> gatedDone = false;
};

const state::NotifierProvider<HeldChoice<int>> askedSquareProvider(
    QStringLiteral("askedSquareProvider"), [](state::Ref&) { return std::make_unique<HeldChoice<int>>(0); });

// Each lambda holds its own share of the gates, so a build still running keeps them alive whatever
// the test does with its pointer.
state::ProviderOverride squaresReport(const state::NotifierProvider<BackgroundReportNotifier<int>>& provider,
    std::shared_ptr<SquareGates> gates)
{
    return state::overrideProvider(provider, [gates](state::Ref& owner) {
        return std::make_unique<BackgroundReportNotifier<int>>(QStringLiteral("squares"), [gates](state::Ref& ref) {
            // Watching, and not merely reading, is what makes the plan run again when another
            // number is asked.
            const int asked = ref.watch(askedSquareProvider);
            if (asked == 0)
                return Plan::shown(Report::loading());
            return Plan::built([asked, gates] {
                // Thrown from the build and not from the plan, so the test covers an error that
                // has to be carried back from the building thread.
                if (asked < 0)
                    throw std::runtime_error("no square of a negative");
                if (asked != gates->gated)
                    return asked * asked;
                // Blocks the building thread until the test releases the gate.
                gates->first.acquire();
                gates->gatedDone = true;
                return asked * asked;
            });
        }, owner.read(valueReleaserProvider));
    });
}

// Has no plan of its own: each test replaces this provider through squaresReport.
const state::NotifierProvider<BackgroundReportNotifier<int>> squareReportProvider(QStringLiteral("squareReportProvider"),
    [](state::Ref& ref) {
        return std::make_unique<BackgroundReportNotifier<int>>(QStringLiteral("unused"), nullptr, ref.read(valueReleaserProvider));
    });

} // namespace

TEST(BackgroundReport, ANewerRequestWinsOverASlowerOlderOne)
{
    auto gates = std::make_shared<SquareGates>();
    gates->gated = 3;
    state::ProviderContainer container({squaresReport(squareReportProvider, gates)});
    EXPECT_TRUE(container.read(squareReportProvider).isLoading());

    container.notifier(askedSquareProvider).set(2);
    ASSERT_TRUE(container.read(squareReportProvider).isLoading());
    ASSERT_TRUE(processUntil([&] { return container.read(squareReportProvider).isData(); }));
    EXPECT_EQ(container.read(squareReportProvider).value(), 4);

    // 3 is held back; 5 asked after it comes first, and 3's late square is dropped.
    container.notifier(askedSquareProvider).set(3);
    const Report building = container.read(squareReportProvider);
    EXPECT_TRUE(building.isLoading());
    EXPECT_EQ(building.value(), 4) << "the report shown is kept while the next is built";
    container.notifier(askedSquareProvider).set(5);
    // 25 arrives while 3 is still blocked at its gate, so a new build does not queue behind an old
    // one.
    ASSERT_TRUE(processUntil([&] { return container.read(squareReportProvider).isData(); }));
    EXPECT_EQ(container.read(squareReportProvider).value(), 25);
    gates->first.release();
    ASSERT_TRUE(processUntil([&] { return gates->gatedDone.load(); }));
    // gatedDone is set before the square is returned, so a little more time is given in which a
    // wrongly kept 9 would replace 25.
    processFor(100);
    EXPECT_EQ(container.read(squareReportProvider), Report::data(25));

    container.notifier(askedSquareProvider).set(-1);
    ASSERT_TRUE(processUntil([&] { return container.read(squareReportProvider).hasError(); }));
    EXPECT_EQ(container.read(squareReportProvider).error(), "no square of a negative");
}

// The global pool is where the raster engine sends parts of each paint and waits for
// them: a report must neither wait for it nor fill it.
TEST(BackgroundReport, IsBuiltWhileEveryThreadOfTheGlobalPoolIsBusy)
{
    auto gates = std::make_shared<SquareGates>();
    state::ProviderContainer container({squaresReport(squareReportProvider, gates)});
    // Declared after the container, so the pool's threads are let go before the container is
    // destroyed.
    const BusyPool busy;
    container.notifier(askedSquareProvider).set(7);
    ASSERT_TRUE(processUntil([&] { return container.read(squareReportProvider).isData(); }));
    EXPECT_EQ(container.read(squareReportProvider).value(), 49);
}
