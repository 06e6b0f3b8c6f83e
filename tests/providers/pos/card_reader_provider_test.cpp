/*
 * Tests how card-reader failures are worded for staff and how the card-reader state is copied,
 * reset and tied to the screen wake lock. The first tests call plain functions and value types.
 * The fixture tests put states into the notifier by hand, with no reader involved, and then look
 * at what the container and the wake lock coordinator hold. Preferences a test wants to be found
 * must be written before start builds the container.
 */
#include "platform/error.h"
#include "platform/preferences.h"
#include "platform/screen_wake_lock.h"
#include "providers/pos/card_reader_provider.h"
#include "providers/device_providers.h"
#include "providers/pos/pos_settings.h"
#include "providers/platform_providers.h"
#include "providers/shell/till_idle_providers.h"
#include "services/online_store/shopify_exception.h"
#include "services/pos/gift_card_maybe_issued.h"
#include "services/shell/wakelock_coordinator.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::processFor;

namespace {

const QString kCancelled = "Payment cancelled — no money was taken. You can try again.";
const QString kNetwork = "Network problem reaching the card-payment service. Check the internet connection and try again.";
const QString kSignIn = "Not signed in to the payment service. Sign out and back in, then try again.";

// The text form goes through prefix removal, a cut at the first line break and a search for known
// phrases, and each row fixes one of these steps or their precedence.
TEST(FriendlyTerminalError, WordsEachTextForm)
{
    struct Row {
        const char* name;
        QString textForm;
        QString shown;
    };
    // "Exception: " is taken off before "StateError: ", once each. So "Exception: StateError: Tab
    // missing" loses both, while "StateError: Exception: Tab missing" loses just the second kind
    // and keeps its "Exception: ". A line break at the very start doesn't cut, or nothing would be
    // left to show.
    const std::vector<Row> rows = {
        {"general failure", "Exception: Timed out", "Timed out"},
        {"both prefixes in order", "Exception: StateError: Tab missing", "Tab missing"},
        {"prefixes out of order", "StateError: Exception: Tab missing", "Exception: Tab missing"},
        {"cut at the line break", "Exception: first line\nsecond line", "first line"},
        {"leading line break kept", "\nthen more text  ", "then more text"},
        {"sign-in", "HTTP 401", kSignIn},
        {"cancelled, any case", "Request CANCELLED", kCancelled},
        {"network", "ShopifyException: Network error", kNetwork},
        {"cancel wins over the token", "Connection token cancelled", kCancelled},
        {"store failure shown whole", "ShopifyException: HTTP 500", "ShopifyException: HTTP 500"},
        {"host lookup", "Failed host lookup: 'api.example'", kNetwork},
        {"connection token",
            "Error retrieving connection token",
            "Couldn't start a card-reader session (connection token failed). Check: you are signed in, the device "
            "is online, and the Stripe live/test keys are set up for the current mode. Then try again. (Test vs "
            "live mode is in Settings → POS & Bar.)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(friendlyTerminalError(row.textForm), row.shown) << row.name;
}

// Given an exception instead of a text, the type decides first. Error and ShopifyException keep
// their message whole, even with a line break or words such as "cancelled" and "Network" that
// would be reworded in a plain text. Another exception type goes through the wording, where
// "canceled" with one l counts too.
TEST(FriendlyTerminalError, TheProgramsOwnFailuresKeepTheirTextAndOnlyACardReadersIsWorded)
{
    // A store, settlement or loyalty failure is never taken for a card reader's.
    EXPECT_EQ(friendlyTerminalError(std::make_exception_ptr(Error("Order not found\ndetails"))), "Order not found\ndetails");
    EXPECT_EQ(friendlyTerminalError(std::make_exception_ptr(ShopifyException("HTTP 500"))), "HTTP 500");
    EXPECT_EQ(friendlyTerminalError(std::make_exception_ptr(ShopifyException("Order was cancelled"))), "Order was cancelled");
    EXPECT_EQ(friendlyTerminalError(std::make_exception_ptr(Error("Network is unreachable"))), "Network is unreachable");
    EXPECT_EQ(friendlyTerminalError(std::make_exception_ptr(std::runtime_error("Reader: payment canceled"))),
        "Payment cancelled — no money was taken. You can try again.");
    EXPECT_EQ(terminalErrorText(std::make_exception_ptr(GiftCardMaybeIssuedException("Code taken"))), "Code taken");
    // A foreign exception gets the "Exception: " prefix, the same one that friendlyTerminalError
    // takes off again.
    EXPECT_EQ(terminalErrorText(std::make_exception_ptr(std::runtime_error("boom"))), "Exception: boom");
}

TEST(StripeTerminalState, CopyWithFlagsWinOverValues)
{
    const StripeTerminalState start{.status = StripeTerminalStatus::connected,
        .connectedReader = "WisePOS",
        .errorMessage = "old",
        .updateProgress = 0.5,
        .readerMessage = "Insert card",
        .tapToPayDiagnostic = "ok"};
    // Reader and error are given both a new value and a clear flag, and the flag must win. The
    // status is not mentioned, so it has to survive as the one field left.
    const StripeTerminalState cleared = start.copyWith({.connectedReader = "Other",
        .errorMessage = "new",
        .clearError = true,
        .clearReader = true,
        .clearReaderMessage = true,
        .clearTapToPayDiagnostic = true,
        .clearUpdateProgress = true});
    EXPECT_EQ(cleared, StripeTerminalState{.status = StripeTerminalStatus::connected});

    const StripeTerminalState replaced = start.copyWith({.status = StripeTerminalStatus::confirming,
        .discoveredReaders = QStringList{"A"},
        .errorMessage = "new",
        .lastPaymentIntentId = "pi_1",
        .tapToPaySupported = false});
    EXPECT_EQ(replaced.status, StripeTerminalStatus::confirming);
    EXPECT_EQ(replaced.discoveredReaders, QStringList{"A"});
    EXPECT_EQ(replaced.errorMessage, "new");
    // Reader and reader message were not named in the call, so the copy must carry the old values
    // over.
    EXPECT_EQ(replaced.connectedReader, "WisePOS");
    EXPECT_EQ(replaced.readerMessage, "Insert card");
    EXPECT_EQ(replaced.lastPaymentIntentId, "pi_1");
    EXPECT_EQ(replaced.tapToPaySupported, false);
}

// Tap to pay needs no serial and drops the one given, a bluetooth reader is nothing without its
// serial, and an unknown kind gives no reader even with a serial.
TEST(SavedReader, ReadsOnlyAKnownKind)
{
    using Kind = SavedReader::Kind;
    EXPECT_EQ(SavedReader::fromPreferences("tapToPay", "ignored"), (SavedReader{Kind::tapToPay, ""}));
    EXPECT_EQ(SavedReader::fromPreferences("bluetooth", "WPC123"), (SavedReader{Kind::bluetooth, "WPC123"}));
    EXPECT_EQ(SavedReader::fromPreferences("bluetooth", ""), std::nullopt);
    EXPECT_EQ(SavedReader::fromPreferences("usb", "WPC123"), std::nullopt);
    EXPECT_EQ(SavedReader::fromPreferences("", ""), std::nullopt);
}

// Swallows the call to the screen, since the tests ask the coordinator which reasons it holds.
class NoWakeLock : public platform::ScreenWakeLock {
public:
    void setOn(bool) override {}
};

struct ReaderFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<platform::Preferences> prefs = std::make_shared<platform::Preferences>(dir.filePath("prefs.ini"));
    std::shared_ptr<WakelockCoordinator> wakelock = std::make_shared<WakelockCoordinator>(std::make_shared<NoWakeLock>());
    // Declared last, so the container and its providers go before the preferences and the
    // coordinator they use.
    std::unique_ptr<state::ProviderContainer> container;

    // Kept apart from construction so that a test can fill prefs first.
    void start()
    {
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(preferencesProvider, prefs),
            state::overrideWithValue(wakelockCoordinatorProvider, wakelock),
        });
    }
    StripeTerminalNotifier& reader() { return container->notifier(stripeTerminalProvider); }
    // Differs from the default state in status and in message, so both a reset and a missing reset
    // can be seen.
    static StripeTerminalState failed() { return {.status = StripeTerminalStatus::connected, .errorMessage = "Declined"}; }
};

TEST_F(ReaderFixture, TheStoredTestModeReplacingTheDefaultPutsTheFirstStateBack)
{
    prefs->setBool("stripe_test_mode", true);
    prefs->setString("stripe_reader_kind", "bluetooth");
    prefs->setString("stripe_reader_serial", "WPC123");
    start();
    // The failed state goes in while the mode is still the default false. When the stored true
    // arrives a little later it counts as a change of mode and resets the state, hence the waiting
    // check.
    reader().update(failed());
    EXPECT_EVENTUALLY_EQ(container->read(stripeTerminalProvider), StripeTerminalState{});
    // The reset concerns the session; the saved reader must still be known afterwards.
    EXPECT_EQ(reader().savedReader(), (SavedReader{SavedReader::Kind::bluetooth, "WPC123"}));

    // The mode is true by now, so starting with false makes both rounds a real change: true to
    // false, then false to true. With the order turned round the first round would change nothing
    // and the failed state would stay.
    for (const bool mode : {false, true}) {
        reader().update(failed());
        container->notifier(stripeTestModeProvider).set(mode);
        EXPECT_EQ(container->read(stripeTerminalProvider), StripeTerminalState{}) << mode;
    }
}

TEST_F(ReaderFixture, ReadingTheModeIsNoChange)
{
    start();
    reader().update(failed());
    // Gives the stored mode time to be read. Nothing is stored, so it stays false, and setting
    // false again must not wipe the state either.
    processFor(5);
    container->notifier(stripeTestModeProvider).set(false);
    EXPECT_EQ(container->read(stripeTerminalProvider), failed());
    EXPECT_EQ(reader().savedReader(), std::nullopt);
}

TEST_F(ReaderFixture, ResetAfterPaymentDropsTheErrorAndTheStatus)
{
    start();
    reader().update({.status = StripeTerminalStatus::confirming, .connectedReader = "WisePOS", .errorMessage = "x"});
    // The status goes back to uninitialized even though the reader stays named, so a connected
    // reader's name alone doesn't mean the status is connected.
    reader().resetAfterPayment();
    EXPECT_EQ(container->read(stripeTerminalProvider),
        (StripeTerminalState{.status = StripeTerminalStatus::uninitialized, .connectedReader = "WisePOS"}));
}

TEST_F(ReaderFixture, HoldsTheWakeLockReasonOnlyWhileAReaderIsBusyOrConnected)
{
    start();
    const QString reason = "stripe_reader";
    struct Row {
        StripeTerminalState state;
        bool held;
    };
    // Connected holds the lock just when a reader is named, and a named reader doesn't hold it
    // while uninitialized. The busy statuses hold it without a name.
    const std::vector<Row> rows = {
        {{.status = StripeTerminalStatus::connectingReader}, true},
        {{.status = StripeTerminalStatus::connected}, false},
        {{.status = StripeTerminalStatus::connected, .connectedReader = "WisePOS"}, true},
        {{.status = StripeTerminalStatus::collectingPayment}, true},
        {{.status = StripeTerminalStatus::uninitialized, .connectedReader = "WisePOS"}, false},
        {{.status = StripeTerminalStatus::confirming}, true},
    };
    // The rows run on one notifier, so the reason is taken, released and taken again. The last row
    // leaves it held for the check below.
    for (const Row& row : rows) {
        reader().update(row.state);
        EXPECT_EQ(wakelock->isHeld(reason), row.held) << int(row.state.status);
    }
    // Destroying the container must release the reason, or the coordinator, which lives on, would
    // keep the screen awake for a reader nobody uses.
    container.reset();
    EXPECT_FALSE(wakelock->isHeld(reason));
}

} // namespace
