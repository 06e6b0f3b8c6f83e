#include "platform/crash_log.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

using namespace ravelin::state;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

class CounterNotifier : public Notifier<int> {
public:
    int build(Ref&) override
    {
        ++builds;
        return 0;
    }
    void set(int v) { setState(v); }
    int builds = 0;
};

// A small graph: a counter, its parity, and a text that follows the parity.
struct Graph {
    NotifierProvider<CounterNotifier> counter{QStringLiteral("counter")};
    int parityBuilds = 0;
    int labelBuilds = 0;
    Provider<bool> isEven{QStringLiteral("isEven"), [this](Ref& ref) {
                              ++parityBuilds;
                              return ref.watch(counter) % 2 == 0;
                          }};
    Provider<QString> label{QStringLiteral("label"), [this](Ref& ref) {
                                ++labelBuilds;
                                return ref.watch(isEven) ? QStringLiteral("even") : QStringLiteral("odd");
                            }};
};

TEST(ProviderContainer, DependentRebuildsOnlyWhenItsSourceValueChanges)
{
    Graph g;
    ProviderContainer c;
    std::vector<QString> seen;
    auto sub = c.listen(g.label, [&](const std::optional<QString>&, const QString& next) { seen.push_back(next); });
    EXPECT_EQ(c.read(g.label), "even");
    EXPECT_EQ(g.labelBuilds, 1);

    c.notifier(g.counter).set(2); // parity unchanged: the label is not rebuilt
    EXPECT_EQ(g.parityBuilds, 2);
    EXPECT_EQ(g.labelBuilds, 1);
    EXPECT_TRUE(seen.empty());

    c.notifier(g.counter).set(3);
    EXPECT_EQ(g.labelBuilds, 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "odd");
}

TEST(ProviderContainer, UnwatchedProviderIsRebuiltOnlyAtItsNextRead)
{
    Graph g;
    ProviderContainer c;
    EXPECT_EQ(c.read(g.label), "even");
    c.notifier(g.counter).set(1);
    c.notifier(g.counter).set(3);
    c.notifier(g.counter).set(5);
    EXPECT_EQ(g.labelBuilds, 1);
    EXPECT_EQ(c.read(g.label), "odd");
    EXPECT_EQ(g.labelBuilds, 2);
    EXPECT_EQ(g.parityBuilds, 2);
}

TEST(ProviderContainer, ListenGivesPreviousAndNextAndCanFireImmediately)
{
    Graph g;
    ProviderContainer c;
    std::vector<std::pair<std::optional<int>, int>> calls;
    auto sub = c.listen(
        g.counter, [&](const std::optional<int>& prev, const int& next) { calls.emplace_back(prev, next); }, true);
    c.notifier(g.counter).set(4);
    c.notifier(g.counter).set(4);
    c.notifier(g.counter).set(7);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_pair(std::optional<int>(), 0));
    EXPECT_EQ(calls[1], std::make_pair(std::optional<int>(0), 4));
    EXPECT_EQ(calls[2], std::make_pair(std::optional<int>(4), 7));
    sub.cancel();
    c.notifier(g.counter).set(8);
    EXPECT_EQ(calls.size(), 3u);
}

TEST(ProviderContainer, InvalidationDisposesAndRebuilds)
{
    int builds = 0;
    int disposed = 0;
    Provider<int> p(QStringLiteral("p"), [&](Ref& ref) {
        ref.onDispose([&] { ++disposed; });
        return ++builds;
    });
    ProviderContainer c;
    std::vector<int> seen;
    auto sub = c.listen(p, [&](const std::optional<int>&, const int& v) { seen.push_back(v); });
    EXPECT_EQ(c.read(p), 1);
    c.invalidate(p);
    EXPECT_EQ(disposed, 1);
    EXPECT_EQ(builds, 2); // listened: rebuilt at once
    EXPECT_EQ(seen, std::vector<int>{2});
    sub.cancel();
    c.invalidate(p);
    EXPECT_EQ(disposed, 2);
    EXPECT_EQ(builds, 2); // nobody listens: rebuilt at the next read
    EXPECT_EQ(c.read(p), 3);
}

TEST(ProviderContainer, InvalidatingANotifierRunsItsBuildAgainOnTheSameObject)
{
    NotifierProvider<CounterNotifier> counter(QStringLiteral("counter"));
    ProviderContainer c;
    CounterNotifier& n = c.notifier(counter);
    n.set(5);
    c.invalidate(counter);
    EXPECT_EQ(c.read(counter), 0);
    EXPECT_EQ(&c.notifier(counter), &n);
    EXPECT_EQ(n.builds, 2);
}

TEST(ProviderContainer, OverrideReplacesAProvider)
{
    Graph g;
    Provider<QString> shopName(QStringLiteral("shopName"), [](Ref&) { return QStringLiteral("Real"); });
    ProviderContainer c({overrideWithValue(shopName, QStringLiteral("Test shop")),
        overrideProvider(g.isEven, std::function<bool(Ref&)>([](Ref&) { return false; }))});
    EXPECT_EQ(c.read(shopName), "Test shop");
    EXPECT_EQ(c.read(g.label), "odd");
}

TEST(ProviderContainer, FamilyMembersAreKeptApartByArgument)
{
    int builds = 0;
    Family<Provider<QString>, QString> greeting(QStringLiteral("greeting"), [&](Ref&, const QString& name) {
        ++builds;
        return QStringLiteral("Hello ") + name;
    });
    ProviderContainer c;
    EXPECT_EQ(c.read(greeting(QStringLiteral("Ann"))), "Hello Ann");
    EXPECT_EQ(c.read(greeting(QStringLiteral("Bob"))), "Hello Bob");
    EXPECT_EQ(c.read(greeting(QStringLiteral("Ann"))), "Hello Ann");
    EXPECT_EQ(builds, 2);
}

TEST(ProviderContainer, DisposableValueIsDroppedWhenItsLastListenerLeaves)
{
    int disposed = 0;
    Provider<int> p(
        QStringLiteral("p"),
        [&](Ref& ref) {
            ref.onDispose([&] { ++disposed; });
            return 1;
        },
        Lifetime::Disposable);
    Provider<int> keeper(QStringLiteral("keeper"), [&](Ref& ref) { return ref.watch(p) + 1; });
    ProviderContainer c;
    {
        auto sub = c.listen(p, [](const std::optional<int>&, const int&) {});
        EXPECT_TRUE(c.exists(p));
    }
    EXPECT_FALSE(c.exists(p));
    EXPECT_EQ(disposed, 1);

    EXPECT_EQ(c.read(keeper), 2); // a kept-alive dependent keeps it
    processFor(20);
    EXPECT_TRUE(c.exists(p));

    EXPECT_EQ(c.read(p), 1);
    c.invalidate(keeper);
    processFor(20);
    EXPECT_TRUE(c.exists(p));
}

TEST(ProviderContainer, DirtySourceDisposesAtOnceEvenWhenNobodyRebuildsIt)
{
    Graph g;
    int stopped = 0;
    Provider<int> live(QStringLiteral("live"), [&](Ref& ref) {
        ref.onDispose([&] { ++stopped; });
        return ref.watch(g.counter);
    });
    ProviderContainer c;
    EXPECT_EQ(c.read(live), 0);
    c.notifier(g.counter).set(1);
    EXPECT_EQ(stopped, 1);
}

TEST(ProviderContainer, AnUnreadValueHoldingAResourceLetsItGoWhenASourceFurtherUpChanges)
{
    Graph g;
    int started = 0;
    int stopped = 0;
    Provider<int> live(QStringLiteral("live"), [&](Ref& ref) {
        const bool even = ref.watch(g.isEven);
        ++started;
        ref.onDispose([&] { ++stopped; });
        return even ? 0 : 1;
    });
    ProviderContainer c;
    EXPECT_EQ(c.read(live), 0);
    c.notifier(g.counter).set(2); // parity unchanged: the resource stays
    EXPECT_EQ(stopped, 0);
    c.notifier(g.counter).set(3); // parity changed: it is let go, not rebuilt yet
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(c.read(live), 1);
    EXPECT_EQ(started, 2);
}

TEST(ProviderContainer, DiamondRebuildsEachNodeOnce)
{
    Graph g;
    int sumBuilds = 0;
    Provider<int> doubled(QStringLiteral("doubled"), [&](Ref& ref) { return ref.watch(g.counter) * 2; });
    Provider<int> sum(QStringLiteral("sum"), [&](Ref& ref) {
        ++sumBuilds;
        return ref.watch(g.counter) + ref.watch(doubled);
    });
    ProviderContainer c;
    std::vector<int> seen;
    auto sub = c.listen(sum, [&](const std::optional<int>&, const int& v) { seen.push_back(v); });
    c.notifier(g.counter).set(2);
    EXPECT_EQ(sumBuilds, 2);
    EXPECT_EQ(seen, std::vector<int>{6});
}

TEST(ProviderContainer, AWatchedValueWhoseRebuildFailsLogsItAndRaisesItAtTheNextRead)
{
    ravelin::platform::CrashLog::init();
    Graph g;
    Provider<int> strict(QStringLiteral("strictCounter"), [&](Ref& ref) {
        const int n = ref.watch(g.counter);
        if (n < 0)
            throw ravelin::Error(QStringLiteral("A count below zero."));
        return n;
    });
    ProviderContainer c;
    auto sub = c.listen(strict, [](const std::optional<int>&, const int&) {});
    c.notifier(g.counter).set(-1);
    const QString log = ravelin::platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_TRUE(log.contains(QStringLiteral("rebuilding strictCounter")) && log.contains(QStringLiteral("A count below zero.")))
        << log.toStdString();
    EXPECT_THROW(c.read(strict), ravelin::Error);
}

TEST(ProviderContainer, AListenerMayReadAValueWhoseNewSourceAnswersDuringItsBuild)
{
    ravelin::platform::CrashLog::init();
    Graph g;
    StreamProvider<int> live(QStringLiteral("liveAtOnce"), [&](Ref& ref, Emitter<int> sink) { sink.data(ref.watch(g.counter) * 10); });
    Provider<int> shown(QStringLiteral("shownWhenCounting"), [&](Ref& ref) {
        if (ref.watch(g.counter) == 0)
            return -1;
        return ref.watch(live).valueOr(-2);
    });
    ProviderContainer c;
    std::vector<int> heard;
    auto liveSub = c.listen(live, [](const std::optional<AsyncValue<int>>&, const AsyncValue<int>&) {});
    auto shownSub = c.listen(shown, [&](const std::optional<int>&, const int& v) { heard.push_back(v); });
    int readAtChange = 0;
    auto counterSub = c.listen(g.counter, [&](const std::optional<int>&, const int&) { readAtChange = c.read(shown); });
    c.notifier(g.counter).set(1);
    EXPECT_EQ(readAtChange, 10);
    EXPECT_EQ(heard, std::vector<int>{10});
    const QString log = ravelin::platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_FALSE(log.contains(QStringLiteral("shownWhenCounting"))) << log.toStdString();
}

TEST(ProviderContainer, AValueBuiltWhileANewSourceOfItsAnswersWithAChangeIsNoCycle)
{
    ravelin::platform::CrashLog::init();
    Graph g;
    // The store a list follows: none until counting, then one that itself changed.
    Provider<int> tenfold(QStringLiteral("tenfold"), [&](Ref& ref) { return ref.watch(g.counter) * 10; });
    Provider<int> store(QStringLiteral("storeWhenCounting"), [&](Ref& ref) {
        if (ref.watch(g.counter) == 0)
            return -1;
        return ref.watch(tenfold);
    });
    Provider<int> list(QStringLiteral("listOfTheStore"), [&](Ref& ref) { return ref.watch(store) + 1; });
    ProviderContainer c;
    auto tenfoldSub = c.listen(tenfold, [](const std::optional<int>&, const int&) {});
    std::vector<int> heard;
    auto listSub = c.listen(list, [&](const std::optional<int>&, const int& v) { heard.push_back(v); });
    int readAtChange = 0;
    auto counterSub = c.listen(g.counter, [&](const std::optional<int>&, const int&) { readAtChange = c.read(list); });
    c.notifier(g.counter).set(1);
    EXPECT_EQ(readAtChange, 11);
    EXPECT_EQ(heard, std::vector<int>{11});
    const QString log = ravelin::platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_FALSE(log.contains(QStringLiteral("depends on itself"))) << log.toStdString();
}

TEST(ProviderContainer, CycleIsReportedAsAnError)
{
    std::function<int(Ref&)> f;
    Provider<int>* selfRef = nullptr;
    Provider<int> self(QStringLiteral("self"), [&](Ref& ref) { return ref.watch(*selfRef); });
    selfRef = &self;
    ProviderContainer c;
    EXPECT_THROW(c.read(self), ravelin::Error);
}

QCoro::Task<int> delayed(int value, int ms)
{
    QTimer timer;
    timer.start(ms);
    co_await timer;
    co_return value;
}

TEST(ProviderContainer, FutureKeepsPreviousDataWhileReloading)
{
    int builds = 0;
    FutureProvider<int> p(QStringLiteral("future"), [&](Ref&) { return delayed(++builds * 10, 5); });
    ProviderContainer c;
    std::vector<AsyncValue<int>> seen;
    auto sub = c.listen(p, [&](const std::optional<AsyncValue<int>>&, const AsyncValue<int>& v) { seen.push_back(v); });
    EXPECT_TRUE(c.read(p).isLoading());
    EXPECT_FALSE(c.read(p).hasValue());
    ASSERT_TRUE(processUntil([&] { return c.read(p).isData(); }));
    EXPECT_EQ(*c.read(p).valueOrNull(), 10);

    c.invalidate(p);
    const AsyncValue<int> reloading = c.read(p);
    EXPECT_TRUE(reloading.isLoading());
    ASSERT_TRUE(reloading.hasValue());
    EXPECT_EQ(*reloading.valueOrNull(), 10);
    ASSERT_TRUE(processUntil([&] { return c.read(p).isData(); }));
    EXPECT_EQ(*c.read(p).valueOrNull(), 20);
}

TEST(ProviderContainer, FutureResultOfASupersededBuildIsDropped)
{
    int builds = 0;
    FutureProvider<int> p(QStringLiteral("future"), [&](Ref&) {
        ++builds;
        return delayed(builds, builds == 1 ? 40 : 5);
    });
    ProviderContainer c;
    auto sub = c.listen(p, [](const std::optional<AsyncValue<int>>&, const AsyncValue<int>&) {});
    c.invalidate(p);
    ASSERT_TRUE(processUntil([&] { return c.read(p).isData(); }));
    processFor(60);
    EXPECT_EQ(*c.read(p).valueOrNull(), 2);
}

QCoro::Task<int> failing()
{
    co_await delayed(0, 1);
    throw ravelin::Error(QStringLiteral("No connection"));
}

TEST(ProviderContainer, FutureFailureBecomesAnErrorValue)
{
    FutureProvider<int> p(QStringLiteral("future"), [](Ref&) { return failing(); });
    ProviderContainer c;
    ASSERT_TRUE(processUntil([&] { return c.read(p).hasError(); }));
    EXPECT_EQ(c.read(p).error(), "No connection");
}

class LoadingNotifier : public AsyncNotifier<QString> {
protected:
    QCoro::Task<QString> load(Ref&) override
    {
        ++loads;
        co_return QStringLiteral("loaded %1").arg(loads);
    }

public:
    int loads = 0;
};

TEST(ProviderContainer, AsyncNotifierThatCompletesAtOnceEndsWithItsData)
{
    NotifierProvider<LoadingNotifier> p(QStringLiteral("async"));
    ProviderContainer c;
    EXPECT_EQ(*c.read(p).valueOrNull(), "loaded 1");
    c.invalidate(p);
    EXPECT_EQ(*c.read(p).valueOrNull(), "loaded 2");
}

// A list that grows by edits where it lies.
class GrowingNotifier : public AsyncNotifier<QList<int>> {
public:
    void append(int value)
    {
        editData([&](QList<int>& list) { list.append(value); });
    }

protected:
    QCoro::Task<QList<int>> load(Ref&) override
    {
        QList<int> list;
        list.reserve(64);
        list.append(0);
        co_return list;
    }
};

// An edit changes the list the container holds without copying it when nothing else
// holds it, leaves a reader's copy as it was, and reaches listeners and dependents.
TEST(ProviderContainer, AnEditedValueIsChangedWhereItLiesAndToldAsAChange)
{
    NotifierProvider<GrowingNotifier> list(QStringLiteral("growing"));
    Provider<qsizetype> size(QStringLiteral("size"), [&](Ref& ref) { return ref.watch(list).valueOr({}).size(); });
    ProviderContainer c;
    // What listeners were told, kept as copies that share nothing with the list.
    std::vector<std::pair<bool, std::vector<int>>> told;
    auto sub = c.listen(list, [&](const auto& previous, const AsyncValue<QList<int>>& next) {
        const QList<int> now = next.valueOr({});
        told.emplace_back(previous.has_value(), std::vector<int>(now.begin(), now.end()));
    });
    auto sizes = c.listen(size, [](const auto&, const auto&) {});
    ASSERT_EQ(c.read(size), 1);
    const int* where = c.read(list).valueOrNull()->constData();

    c.notifier(list).append(1);
    EXPECT_EQ(c.read(list).valueOrNull()->constData(), where) << "edited where it lies";
    EXPECT_EQ(c.read(size), 2);

    const AsyncValue<QList<int>> kept = c.read(list);
    c.notifier(list).append(2);
    EXPECT_EQ(*kept.valueOrNull(), (QList<int>{0, 1})) << "a reader's copy is not changed";
    EXPECT_EQ(*c.read(list).valueOrNull(), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(c.read(list).isData());

    const std::vector<std::pair<bool, std::vector<int>>> expected{{false, {0, 1}}, {false, {0, 1, 2}}};
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(std::vector(told.end() - 2, told.end()), expected) << "told with no previous value";
}

TEST(ProviderContainer, StreamValuesFollowTheSourceAndStopWhenRebuilt)
{
    Graph g;
    std::vector<Emitter<int>> emitters;
    StreamProvider<int> live(QStringLiteral("live"), [&](Ref& ref, Emitter<int> sink) {
        const int base = ref.watch(g.counter);
        sink.data(base);
        emitters.push_back(sink);
    });
    ProviderContainer c;
    auto sub = c.listen(live, [](const std::optional<AsyncValue<int>>&, const AsyncValue<int>&) {});
    EXPECT_EQ(*c.read(live).valueOrNull(), 0);
    emitters.back().data(42);
    EXPECT_EQ(*c.read(live).valueOrNull(), 42);
    c.notifier(g.counter).set(1);
    EXPECT_EQ(*c.read(live).valueOrNull(), 1);
    emitters.front().data(99); // the earlier build's source is stale
    EXPECT_EQ(*c.read(live).valueOrNull(), 1);
    EXPECT_FALSE(emitters.front().isCurrent());
}

TEST(ProviderContainer, ContextObjectEndsItsListener)
{
    Graph g;
    ProviderContainer c;
    int calls = 0;
    auto context = std::make_unique<QObject>();
    auto sub = c.listen(g.counter, [&](const std::optional<int>&, const int&) { ++calls; }, false, context.get());
    c.notifier(g.counter).set(1);
    context.reset();
    c.notifier(g.counter).set(2);
    EXPECT_EQ(calls, 1);
}

} // namespace
