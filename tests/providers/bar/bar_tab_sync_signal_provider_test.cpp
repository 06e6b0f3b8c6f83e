/*
 * Checks which states of the signal document come out of the provider as data. One test writes a
 * series of documents and compares the ids a listener collects, ending with the store id gone. The
 * other makes the document store itself fail and expects the provider to pass on that store's own
 * message.
 */
#include "providers/bar/bar_tab_sync_signal_provider.h"
#include "providers/store_fixture.h"
#include "state/provider_container.h"

#include <QDir>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

using RepositoryProvidersTest = test::StoreFixture;

TEST_F(RepositoryProvidersTest, TheBarTabSignalDeliversOnlyNonEmptySignalIds)
{
    configure();
    start();
    const QString signal = path("bar_tab_sync/signal");
    await(store->set(signal, {{"updatedAt", "2026-03-05T10:00:00.000"}}));
    std::vector<QString> seen;
    auto sub = container->listen(barTabSyncSignalProvider, [&](const auto&, const state::AsyncValue<QString>& next) {
        if (next.isData())
            seen.push_back(*next.value());
    });
    // Silence has no condition to wait for, so a fixed wait gives a wrong delivery time to show.
    processFor(300);
    EXPECT_TRUE(container->read(barTabSyncSignalProvider).isLoading()); // a document without a signal id

    await(store->set(signal, {{"signalId", "s1"}}));
    ASSERT_TRUE(processUntil([&] { return seen.size() == 1; }));
    // Were the empty id delivered, seen would reach two entries as "s1" and "", and the comparison
    // below would fail.
    await(store->set(signal, {{"signalId", ""}}));
    await(store->set(signal, {{"signalId", "s2"}}));
    ASSERT_TRUE(processUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<QString>{"s1", "s2"}));

    // The connection settings lose their token: the store id is empty and nothing more
    // is delivered.
    await(container->notifier(configProvider).save("", "kestrel.myshopify.com"));
    await(store->set(signal, {{"signalId", "s3"}}));
    processFor(400);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(container->read(barTabSyncSignalProvider).isLoading());
}

TEST_F(RepositoryProvidersTest, AnErrorOfTheLiveQueryReachesTheStreamUnchanged)
{
    // A directory takes the path of the database file, so opening the store there fails.
    QDir().mkpath(dir.filePath("unreadable.sqlite"));
    store = std::make_shared<platform::LocalDocumentStore>(dir.filePath("unreadable.sqlite"));
    QString expected;
    // The probe records the store's own wording, so the test need not spell the message out.
    auto probe = store->listen(
        path("bar_tab_sync/signal"), [](const auto&) {}, [&](const QString& message) { expected = message; });
    ASSERT_TRUE(processUntil([&] { return !expected.isEmpty(); }));

    configure();
    start();
    auto sub = container->listen(barTabSyncSignalProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(processUntil([&] { return container->read(barTabSyncSignalProvider).hasError(); }));
    EXPECT_EQ(container->read(barTabSyncSignalProvider).error(), expected);
}

} // namespace
