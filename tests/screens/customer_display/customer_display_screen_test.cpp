/*
 * Checks the customer display screen as one side of a conversation held through a single store
 * document, the live document of till t1. The test plays the till by merging fields into that
 * document, and the screen answers by changing its view and writing its own fields back. Pairing
 * is kept in providers that the screen reads when it opens and that its settings dialog clears.
 * Manual timers stand in for real ones, so the periodic sign of life comes when the test advances
 * them.
 */
#include "screens/customer_display/customer_display_screen.h"

#include "platform/document_store/field_value.h"
#include "platform/screen_wake_lock.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_settings.h"
#include "providers/shell/till_idle_providers.h"
#include "screens/customer_display/customer_display_view.h"
#include "screens/customer_display/display_sale_views.h"
#include "screens/pos/pairing_scanner_view.h"
#include "services/shell/wakelock_coordinator.h"
#include "support/core/signed_in_store.h"
#include "support/manual_timers.h"
#include "support/wait.h"
#include "widgets/qr_frame_source.h"

#include <QDialog>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;
using namespace std::chrono_literals;
using test::await;
using test::processUntil;

namespace {

// Does nothing on the device; the tests ask the coordinator who holds the lock instead.
class NoWakeLock : public platform::ScreenWakeLock {
public:
    void setOn(bool) override {}
};

// Reports no camera, so pairing here goes through the typed code.
class NoCamera : public ui::QrFrameSource {
public:
    bool hasCamera() const override { return false; }
    void start() override {}
    void stop() override {}
};

class DisplayScreen : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        // The template arguments are spelled out where the provider holds a pointer to the base
        // class or a std::function, because deduction would pick the derived type or the lambda's
        // own type.
        start({
            state::overrideWithValue(timerFactoryProvider, timers.factory()),
            state::overrideWithValue(networkAccessProvider, &network),
            state::overrideWithValue<std::shared_ptr<platform::ScreenWakeLock>>(
                screenWakeLockProvider, std::make_shared<NoWakeLock>()),
            state::overrideWithValue(pairingCameraProvider,
                std::function<std::unique_ptr<ui::QrFrameSource>()>([] { return std::make_unique<NoCamera>(); })),
        });
        signIn();
    }
    void TearDown() override
    {
        // The screen is built on the container, so it has to go before the base class tears that
        // down.
        screen.reset();
        SignedInStore::TearDown();
    }
    void open()
    {
        screen = std::make_unique<CustomerDisplayScreen>(*container);
        screen->resize(900, 700);
        screen->show();
    }
    QString path() const { return collection("pos_live/t1"); }
    QVariantMap document() { return await(store->get(path())).data; }
    // Merging leaves the fields the display has written in place. The fixed session id makes
    // successive writes belong to one sale, and updatedAt keeps the document fresh by the test
    // clock.
    void tillWrites(QVariantMap fields)
    {
        fields.insert("updatedAt", now);
        fields.insert("sessionId", "sale-1");
        await(store->merge(path(), std::move(fields)));
    }
    bool holdsWakeLock() { return container->read(wakelockCoordinatorProvider)->isHeld("customer_display"); }

    test::ManualTimers timers{now};
    QNetworkAccessManager network;
    std::unique_ptr<CustomerDisplayScreen> screen;
};

} // namespace

TEST_F(DisplayScreen, PairsThenFollowsTheTillAndWritesBack)
{
    open();
    EXPECT_TRUE(holdsWakeLock());
    ASSERT_NE(screen->pairingView(), nullptr);
    EXPECT_EQ(screen->settingsButton()->toolTip(), "Display settings");
    // The typed text names just a till; the store is filled in from the signed-in one, as the next
    // check shows.
    screen->pairingView()->submitManual("t1");
    EXPECT_EQ(container->read(customerDisplayPairedStoreProvider), kStoreId);
    EXPECT_EQ(container->read(customerDisplayPairedTillProvider), "t1");
    ASSERT_NE(screen->displayView(), nullptr);
    EXPECT_EQ(screen->displayView()->mode(), DisplayMode::welcome);

    // Its sign of life, at once and every 30 seconds, never the till's time.
    ASSERT_TRUE(processUntil([&] { return document().contains("displaySeenAt"); }));
    EXPECT_FALSE(document().contains("updatedAt"));
    // Removes the first sign of life, so its return can come from nothing but the 30-second timer.
    await(store->merge(path(), {{"displaySeenAt", platform::FieldValue::deleteField()}}));
    timers.advance(30s);
    EXPECT_TRUE(processUntil([&] { return document().contains("displaySeenAt"); }));

    // The item's unit price is in pounds while the totals are in pence: 30.0 here matches 3000
    // below.
    const QVariantMap gin{{"productTitle", "Gin"}, {"unitPrice", 30.0}};
    tillWrites({{"status", "selling"}, {"cart", QVariantMap{{"items", QVariantList{gin}}}}, {"subtotalPence", 3000},
        {"saleTotalPence", 3000}});
    ASSERT_TRUE(processUntil([&] { return screen->displayView()->mode() == DisplayMode::selling; }));
    auto* selling = qobject_cast<SellingView*>(screen->displayView()->current());
    ASSERT_NE(selling, nullptr);
    selling->emailField()->setText("ann@example.com");
    selling->submitEmail();
    EXPECT_TRUE(processUntil([&] { return document().value("customerEmail") == "ann@example.com"; }));

    // The merge changes the status and adds the receipt; the cart from the earlier write stays in
    // the document.
    tillWrites({{"status", "paid"}, {"receipt", PosLiveReceipt{"#1001"}.toJson()}});
    ASSERT_TRUE(processUntil([&] { return screen->displayView()->mode() == DisplayMode::paid; }));
    qobject_cast<PaidView*>(screen->displayView()->current())->printButton()->click();
    // The write is asynchronous, so the test polls until the request has a non-empty id.
    EXPECT_TRUE(processUntil([&] { return !document().value("printRequest").toMap().value("id").toString().isEmpty(); }));
    EXPECT_TRUE(document().value("printRequest").toMap().contains("requestedAt"));

    // Destroying the screen must release the wake lock it took on opening.
    screen.reset();
    EXPECT_FALSE(holdsWakeLock());
}

TEST_F(DisplayScreen, TheSettingsUnpairOrLeaveDisplayModeKeepingThePairing)
{
    // Set before the screen is built, as if a pairing had been stored in an earlier run.
    container->notifier(customerDisplayModeProvider).set(true);
    container->notifier(customerDisplayPairedStoreProvider).set(kStoreId);
    container->notifier(customerDisplayPairedTillProvider).set(QStringLiteral("t1"));
    open();
    ASSERT_NE(screen->displayView(), nullptr) << "a stored pairing shows the till at once";

    QDialog* dialog = screen->showDisplaySettings();
    QStringList buttons;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        buttons.append(b->text());
    EXPECT_EQ(buttons, QStringList({"Help", "Unpair till", "Exit display mode", "Close"}));
    dialog->findChild<QPushButton*>("exitDisplayMode")->click();
    EXPECT_FALSE(container->read(customerDisplayModeProvider));
    EXPECT_EQ(container->read(customerDisplayPairedTillProvider), "t1") << "the pairing stays stored";

    // Unpairing clears both halves of the pairing, store and till, and the open screen falls back
    // to the pairing view without being rebuilt.
    screen->showDisplaySettings()->findChild<QPushButton*>("unpairTill")->click();
    EXPECT_EQ(container->read(customerDisplayPairedTillProvider), std::nullopt);
    EXPECT_EQ(container->read(customerDisplayPairedStoreProvider), std::nullopt);
    EXPECT_NE(screen->pairingView(), nullptr);
    EXPECT_EQ(screen->displayView(), nullptr);
}
