/*
 * Runs two monitors of one shop on shared storage, once over an embedded file and once over the
 * fake cloud database, and follows a dismissed sale alert from one device to the other. A
 * dismissal is kept as one document per order; the other device picks it up from the store, and
 * both drop the alert once half a minute has passed on the test clock. SetUp polls each device
 * once, so every test starts from the same two alerts: the online sale first and the in-store sale
 * second. Tests wait for the stored document or the other device's state before they move the
 * clock.
 */
#include "providers/sales/monitor_shop.h"

#include "providers/sales/sales_repositories.h"
#include "repositories/pricing/recording_store.h"
#include "repositories/sales/firestore_dismissed_alerts_repository.h"

using namespace ravelin;
using namespace ravelin::test;

namespace {

using Repository = FirestoreDismissedAlertsRepository;

enum class Backend { Local, Cloud };

// Two devices of the shop running the monitor on one embedded file (two store
// instances) or on the fake cloud database, both holding the same sales.
struct SharedDismissals : MonitorShop, ::testing::WithParamInterface<Backend> {
    // Filled in by the wrapper that SetUp hands to device A, so it is null until that device has
    // been started.
    std::shared_ptr<RecordingStore> countedA;
    // Member initialisers run in declaration order: gin must stay above the two sales, which use
    // its id.
    QString gin = product("Kestrel Gin", 4);
    QString first = sale({line("Kestrel Gin", gin)}, shop, true, 0);
    QString second = sale({line("Kestrel Gin", gin)}, shop, false, 2);

    void SetUp() override
    {
        MonitorShop::SetUp();
        // Set before either device starts, so that both start against the same backend.
        if (GetParam() == Backend::Cloud)
            cloud = makeFakeFirestore(dir.path());
        // Device A's own store is wrapped on its way in, and the wrapper is kept so that a test
        // can read the sizes of the batches A sends.
        enable(startDevice(a, {}, [this](std::shared_ptr<platform::DocumentStore> own) {
            countedA = std::make_shared<RecordingStore>(std::move(own));
            return countedA;
        }));
        enable(startDevice(b));
        ASSERT_TRUE(polled(a, 1));
        ASSERT_TRUE(polled(b, 1));
        ASSERT_EQ(a.state().alerts.size(), 2);
        ASSERT_EQ(b.state().alerts.size(), 2);
    }
    // Gives nullopt when the order has no document, so the same call serves to wait for a
    // dismissal to be written and for it to be deleted.
    std::optional<QVariantMap> document(const QString& orderId)
    {
        const auto store = a.container().read(documentStoreProvider);
        const platform::DocumentSnapshot s =
            await(store->get(collection(Repository::kCollection) + "/" + Repository::documentIdOf(orderId)));
        return s.exists ? std::optional(s.data) : std::nullopt;
    }
    static QString collection(const QString& name) { return "stores/" + kStoreId + "/" + name; }
    // False both for an alert that is still open and for one that has left the list; tests that
    // care about the difference look at alertOf itself.
    static bool dismissed(Device& d, const QString& orderId)
    {
        const SaleAlert* alert = alertOf(d, orderId);
        return alert && alert->isDismissed;
    }
};

TEST_P(SharedDismissals, ADismissalOnOneDeviceReachesTheOtherWhichWritesNothingAndBothDropItLater)
{
    a.monitor().dismissAlert(alertOf(a, first)->id);
    EXPECT_TRUE(dismissed(a, first));
    ASSERT_TRUE(processUntil([&] { return dismissed(b, first); }, 10'000));
    const std::optional<QVariantMap> written = document(first);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->value("orderId"), first);
    EXPECT_EQ(written->value("source"), "user");
    // Leaves time for a stray write from B to arrive before the document is compared with the copy
    // taken above.
    processFor(300);
    EXPECT_EQ(document(first), written) << "the second device wrote nothing";

    // 29 seconds stops just short of the half minute and the 2 that follow make 31, just past it,
    // so the two steps pin the removal from both sides.
    advance(29);
    EXPECT_NE(alertOf(a, first), nullptr);
    advance(2);
    EXPECT_EQ(alertOf(a, first), nullptr);
    EXPECT_EQ(alertOf(b, first), nullptr);
    EXPECT_EQ(a.container().read(unreadAlertCountProvider), 1);
}

TEST_P(SharedDismissals, AnUndoWithinTheHalfMinuteKeepsTheAlertAndDeletesTheDocument)
{
    const QString id = alertOf(a, first)->id;
    a.monitor().dismissAlert(id);
    // The undo waits until the document exists; otherwise the later wait for its absence could be
    // met before the dismissal was written at all.
    ASSERT_TRUE(processUntil([&] { return document(first).has_value(); }));
    advance(10);
    a.monitor().undoAlert(id);
    ASSERT_TRUE(processUntil([&] { return !document(first).has_value(); }));
    // Twice the half minute: a removal still pending from the dismissal would have taken the alert
    // by now.
    advance(60);
    ASSERT_NE(alertOf(a, first), nullptr);
    EXPECT_FALSE(alertOf(a, first)->isDismissed);
    EXPECT_FALSE(alertOf(a, first)->dismissedAt.has_value());
}

TEST_P(SharedDismissals, DismissAllWritesEveryOrderThroughBatchesOfFiveHundred)
{
    QList<SaleAlert> many;
    // 601 orders need one full batch of 500 and a second of 101.
    for (int i = 0; i < 601; ++i)
        many.append(SaleAlert{.id = QStringLiteral("alert-%1").arg(i), .orderId = QStringLiteral("gid://shopify/Order/%1").arg(90000 + i),
            .orderName = QStringLiteral("#%1").arg(i), .items = {{"Kestrel Gin", std::nullopt, gin, 1, 2}}});
    a.monitor().setAlerts(many);
    // Forgets the batches sent while the device started, so that the exact comparison below sees
    // those of dismissAll alone.
    countedA->batchSizes.clear();
    a.monitor().dismissAll();
    ASSERT_TRUE(processUntil([&] { return countedA->batchSizes.size() >= 2; }, 20'000));
    // The wait above ends at the second batch; this pause would let a third one show up.
    processFor(200);
    EXPECT_EQ(countedA->batchSizes, std::vector<int>({500, 101}));
    EXPECT_EQ(await(a.container().read(dismissedAlertsRepositoryProvider)->loadAll()).size(), 601);
    EXPECT_EQ(a.container().read(unreadAlertCountProvider), 0);
}

TEST_P(SharedDismissals, ShowingHiddenStopsRemovalsAndBringsDismissedSalesBackAsDismissed)
{
    a.monitor().dismissAll();
    // The clock moves only after both dismissals have reached B, so that B has something to
    // remove.
    ASSERT_TRUE(processUntil([&] { return b.state().unread().isEmpty(); }, 10'000));
    advance(31);
    ASSERT_TRUE(b.state().alerts.isEmpty());

    // B reveals the window's dismissed sales: they come back dismissed and stay.
    await(b.monitor().setShowHidden(true));
    ASSERT_EQ(b.state().alerts.size(), 2);
    EXPECT_TRUE(b.state().alerts[0].isDismissed);
    EXPECT_EQ(b.state().alerts[0].orderId, first) << "newest first";
    advance(120);
    // The two minutes may have set off a poll, so the count is taken once none is running.
    ASSERT_TRUE(processUntil([&] { return !b.state().isPolling; }));
    EXPECT_EQ(b.state().alerts.size(), 2);
    await(b.monitor().setShowHidden(false));
    advance(31);
    EXPECT_TRUE(b.state().alerts.isEmpty());
}

// The first sale was made as the first poll went, so the next poll, which looks a minute
// back, fetches it again.
TEST_P(SharedDismissals, AFulfilledOnlineOrderIsDismissedOnItsNextFetch)
{
    // Both sales are marked fulfilled, which leaves the kind of sale as what tells their outcomes
    // apart.
    store.order(first).displayFulfillmentStatus = QStringLiteral("FULFILLED");
    store.order(second).displayFulfillmentStatus = QStringLiteral("FULFILLED");
    now = now.addSecs(60);
    advance(120);
    ASSERT_TRUE(polled(a, 2));
    EXPECT_TRUE(dismissed(a, first));
    EXPECT_FALSE(dismissed(a, second)) << "an in-store sale is dismissed by hand";
    ASSERT_TRUE(processUntil([&] { return document(first).has_value(); }));
}

TEST_P(SharedDismissals, ADeviceStartingLaterRaisesNoAlertForADismissedOrder)
{
    a.monitor().dismissAlert(alertOf(a, first)->id);
    ASSERT_TRUE(processUntil([&] { return document(first).has_value(); }));
    // This device belongs to the test and not to the fixture, so the test stops it itself at the
    // end.
    Device later;
    enable(startDevice(later));
    ASSERT_TRUE(polled(later, 1));
    EXPECT_EQ(alertOf(later, first), nullptr);
    EXPECT_NE(alertOf(later, second), nullptr);
    later.slot.stop();
}

INSTANTIATE_TEST_SUITE_P(Backends, SharedDismissals, ::testing::Values(Backend::Local, Backend::Cloud),
    [](const auto& info) { return info.param == Backend::Local ? std::string("EmbeddedFile") : std::string("CloudDatabase"); });

} // namespace
