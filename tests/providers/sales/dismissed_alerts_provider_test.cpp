/*
 * Tests how dismissed sales alerts are stored and read back, both as a live stream and through the
 * repository's one-off calls. A document counts only when its source is "user" and its orderId is
 * a non-empty string, and both ways of reading keep to the source rule. Both depend on configure()
 * for the store id; without it the streams stay loading instead of giving an empty set. Documents
 * written by hand use free names, whereas the repository derives its names with documentIdOf.
 */
#include "providers/bar/bar_tab_sync_signal_provider.h"
#include "providers/sales/dismissed_alerts_provider.h"
#include "providers/sales/sales_repositories.h"
#include "repositories/sales/firestore_dismissed_alerts_repository.h"
#include "providers/store_fixture.h"
#include "state/provider_container.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

using RepositoryProvidersTest = test::StoreFixture;

TEST_F(RepositoryProvidersTest, DismissedAlertsAreTheOrderIdsThatUsersDismissed)
{
    configure();
    start();
    const QString alerts = path("dismissed_sales_alerts/");
    // Of these six documents only this one passes. The others each break one condition: another
    // source, no source, no order id, an empty order id, or a number in place of text.
    await(store->set(alerts + "gid___shopify_Order_1", {{"orderId", "gid://shopify/Order/1"}, {"source", "user"}}));
    await(store->set(alerts + "other_source", {{"orderId", "gid://shopify/Order/2"}, {"source", "auto"}}));
    await(store->set(alerts + "no_source", {{"orderId", "gid://shopify/Order/3"}}));
    await(store->set(alerts + "no_order", {{"source", "user"}}));
    await(store->set(alerts + "empty_order", {{"orderId", ""}, {"source", "user"}}));
    await(store->set(alerts + "number_order", {{"orderId", qint64(4)}, {"source", "user"}}));

    // The subscription is held in a variable to the end of the test, so the stream is still
    // listened to when the later document arrives.
    auto sub = container->listen(dismissedAlertsStreamProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(processUntil([&] { return container->read(dismissedAlertsStreamProvider).isData(); }));
    EXPECT_EQ(*container->read(dismissedAlertsStreamProvider).value(), QSet<QString>{"gid://shopify/Order/1"});

    // Written after the first delivery, to show that the set follows the collection without a new
    // read.
    await(store->set(alerts + "gid___shopify_Order_5", {{"orderId", "gid://shopify/Order/5"}, {"source", "user"}}));
    ASSERT_TRUE(processUntil([&] { return container->read(dismissedAlertsStreamProvider).value()->size() == 2; }));
    EXPECT_TRUE(container->read(dismissedAlertsStreamProvider).value()->contains("gid://shopify/Order/5"));
}

TEST_F(RepositoryProvidersTest, WithoutAStoreIdTheStreamsNeverDeliver)
{
    start(); // no connection settings
    // Both documents are well formed, so the silence below is due to the absent store id and not
    // to a lack of data.
    await(store->set("stores/unconfigured-store/bar_tab_sync/signal", {{"signalId", "s1"}}));
    await(store->set("stores/unconfigured-store/dismissed_sales_alerts/a",
        {{"orderId", "gid://shopify/Order/1"}, {"source", "user"}}));
    auto alerts = container->listen(dismissedAlertsStreamProvider, [](const auto&, const auto&) {});
    auto signal = container->listen(barTabSyncSignalProvider, [](const auto&, const auto&) {});
    // There is no event to wait for when nothing should arrive, so the test lets a fixed time pass
    // and then looks.
    processFor(400);
    // Loading with no value is not the same as an empty set, which would tell listeners that no
    // alert has been dismissed.
    EXPECT_TRUE(container->read(dismissedAlertsStreamProvider).isLoading());
    EXPECT_FALSE(container->read(dismissedAlertsStreamProvider).hasValue());
    EXPECT_TRUE(container->read(barTabSyncSignalProvider).isLoading());
    EXPECT_FALSE(container->read(barTabSyncSignalProvider).hasValue());
}

} // namespace

namespace {

TEST(DismissedAlertDocuments, EachCharacterOutsideLettersAndDigitsBecomesAnUnderscore)
{
    // Characters are replaced one for one and runs are not merged: the "://" after gid becomes
    // three underscores. Letter case is kept.
    EXPECT_EQ(FirestoreDismissedAlertsRepository::documentIdOf("gid://shopify/Order/5512"), "gid___shopify_Order_5512");
    // Only unaccented letters count as letters, so é is replaced too. Decoding from UTF-8 makes it
    // one character; taken as two bytes it would give one underscore more.
    EXPECT_EQ(FirestoreDismissedAlertsRepository::documentIdOf(QString::fromUtf8("é-1")), "__1");
}

TEST_F(RepositoryProvidersTest, ALoadReadsOnlyUsersDismissalsAndAnUndoDeletesTheDocument)
{
    configure();
    start();
    const auto repository = container->read(dismissedAlertsRepositoryProvider);
    const QString alerts = path("dismissed_sales_alerts/");
    await(store->set(alerts + "other_source", {{"orderId", "gid://shopify/Order/2"}, {"source", "auto"}}));
    await(store->set(alerts + "no_source", {{"orderId", "gid://shopify/Order/3"}}));
    await(repository->dismiss("gid://shopify/Order/1"));
    // An empty list is accepted: the call completes and the load below still finds just the one
    // order.
    await(repository->dismissMany({}));
    EXPECT_EQ(await(repository->loadAll()), QSet<QString>{"gid://shopify/Order/1"});
    EXPECT_TRUE(await(repository->isDismissed("gid://shopify/Order/1")));
    // Order 3 does have a document, but one without a source, and its name is not the one
    // documentIdOf would give.
    EXPECT_FALSE(await(repository->isDismissed("gid://shopify/Order/3")));
    await(repository->undoDismiss("gid://shopify/Order/1"));
    // The two documents written by hand are still stored; the set is empty because neither has the
    // source "user".
    EXPECT_TRUE(await(repository->loadAll()).isEmpty());
}

} // namespace
