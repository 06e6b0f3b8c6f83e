/*
 * Drives the PIN dialog by keystrokes and watches what it changes outside itself: the selected
 * user and the count of failed attempts. Both are read from the provider container, so they can
 * still be checked after a dialog has gone. PIN checks finish on the thread pool, so the tests
 * wait for their effects instead of reading them straight after typing. The lockout follows the
 * fixture's now, which a test moves forward by hand.
 */
#include "auth_test_helpers.h"

#include "platform/auth/pin_hash.h"
#include "providers/accounts/pin_attempts.h"
#include "providers/accounts/staff_providers.h"
#include "screens/auth/pin_dialog.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "widgets/modal_chrome.h"

#include <QPushButton>
#include <QPointer>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

class PinEntry : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        await(boxes.open("device_info"));
        start();
    }
    AppUser ann(const QString& pin = "2468") const
    {
        // A low count keeps the salted checks quick here; the count travels in the hash.
        return {.id = "u-ann", .name = "Ann", .pinHash = platform::PinHash::make(pin, "salt-salt-salt", 1000), .roleId = "r",
            .lastUpdated = now};
    }
    auth::PinDialog* open(const AppUser& user)
    {
        dialog = new auth::PinDialog(*container, user, &page);
        dialog->open();
        return dialog;
    }
    ui::FormField* pin() const { return dialog->pinField(); }
    // The 60 ms of event processing give the checks started by typing time to come in, but don't
    // guarantee it; tests that depend on a result wait for it separately.
    void typeAndSettle(const QString& text)
    {
        test::type(pin(), text);
        processFor(60);
    }
    void backspace(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(pin()->edit(), Qt::Key_Backspace);
        processFor(60);
    }
    // Reads the count for the id u-ann only; a test that gives its user another id has a separate
    // count.
    int misses() { return container->read(pinAttemptsProvider)->failedAttempts("u-ann"); }
    std::optional<AppUser> selected() { return container->read(currentAppUserProvider); }

    QWidget page;
    // Becomes null when the dialog is deleted, which is how the tests see that it has closed for
    // good. Nothing may go through pin() after that.
    QPointer<auth::PinDialog> dialog;
};

TEST_F(PinEntry, TheRightPinSelectsAsSoonAsItIsTyped)
{
    open(ann());
    EXPECT_EQ(dialog->windowTitle(), "Enter PIN — Ann");
    typeAndSettle("246");
    EXPECT_FALSE(selected());
    // The fourth digit alone leads to the selection; confirm() is not called.
    test::type(pin(), "8");
    ASSERT_TRUE(processUntil([&] { return selected().has_value(); }, test::kPinCheckMs));
    EXPECT_EQ(selected()->id, "u-ann");
    EXPECT_TRUE(processUntil([&] { return dialog.isNull(); }));
}

TEST_F(PinEntry, ConfirmingCountsWrongPinsUpToALockoutCountedDownOnTheClock)
{
    open(ann());
    typeAndSettle("12");
    // Two digits are short of the four a PIN needs, so the text is turned down with a message and
    // costs no attempt.
    dialog->confirm();
    EXPECT_EQ(pin()->error(), "PIN must be 4–6 digits.");
    EXPECT_EQ(misses(), 0);

    pin()->edit()->clear();
    typeAndSettle("1111");
    EXPECT_EQ(pin()->error(), "") << "a non-matching text alone counts nothing";
    dialog->confirm();
    // The check runs on the thread pool, slower on a busy machine.
    processUntil([&] { return !pin()->error().isEmpty(); }, test::kPinCheckMs);
    EXPECT_EQ(pin()->error(), "Incorrect PIN. 2 attempts remaining.");
    // A wrong PIN empties the field, so the next one is typed from the start and not appended.
    EXPECT_EQ(pin()->text(), "");
    typeAndSettle("1112");
    QTest::keyClick(pin()->edit(), Qt::Key_Return);
    // This wait ends at the first error that isn't empty, so it relies on the typing above having
    // cleared the previous message.
    processUntil([&] { return !pin()->error().isEmpty(); }, test::kPinCheckMs);
    EXPECT_EQ(pin()->error(), "Incorrect PIN. 1 attempt remaining.");
    typeAndSettle("1113");
    dialog->confirm();
    // The third miss locks: 2 attempts remained after the first, 1 after the second.
    ASSERT_TRUE(processUntil([&] { return dialog->isLocked(); }, test::kPinCheckMs));
    EXPECT_EQ(dialog->lockText(), "Too many incorrect attempts.\nTry again in 30 seconds.");
    EXPECT_FALSE(dialog->signInButton()->isEnabled());

    // Only the fixture's clock moves: 30 - 10 leaves 20 seconds. The 3000 ms are real time for the
    // dialog to notice and redraw its text.
    now = now.addSecs(10);
    ASSERT_TRUE(processUntil([&] { return dialog->lockText().endsWith("in 20 seconds."); }, 3000));
    now = now.addSecs(20);
    ASSERT_TRUE(processUntil([&] { return !dialog->isLocked(); }, 3000));
    EXPECT_TRUE(dialog->signInButton()->isEnabled());
    // The end of a lockout also clears the count, so the user starts again with the full number of
    // attempts.
    EXPECT_EQ(misses(), 0);
    typeAndSettle("2468");
    EXPECT_TRUE(processUntil([&] { return selected().has_value(); }, test::kPinCheckMs));
}

TEST_F(PinEntry, ItsMessagesShowWholeInTheWindowSizesOfATill)
{
    ui::ModalChrome chrome;
    const struct {
        const char* name;
        QSize window;
        double zoom;
    } rows[] = {
        {"1280 x 800", {1280, 800}, 1.0},
        {"800 x 600", {800, 600}, 1.0},
        {"800 x 600, zoomed so that the messages wrap", {800, 600}, 1.6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        window.resize(row.window);
        window.show();
        AppUser user = ann();
        // A separate id for each row gives it its own attempt count. With a shared one, the
        // lockout at the end of the first row would still hold when the second row opens its
        // dialog.
        user.id = QString::fromLatin1(row.name);
        // The zoom setting scales the application's font.
        const QFont usual = QApplication::font();
        // The font belongs to the whole application, and a failed ASSERT returns early from the
        // test; the guard restores it on that way out too, and before the next row reads the usual
        // font.
        const auto restoreFont = qScopeGuard([&] { QApplication::setFont(usual); });
        QFont zoomed = usual;
        zoomed.setPointSizeF(usual.pointSizeF() * row.zoom);
        QApplication::setFont(zoomed);
        dialog = new auth::PinDialog(*container, user, &window);
        dialog->open();
        EXPECT_EVENTUALLY_EQ(test::cutOff(dialog), "");
        EXPECT_TRUE(window.geometry().contains(dialog->geometry()));

        const auto confirmWrong = [&](const char* wrong) {
            test::type(pin(), wrong);
            dialog->confirm();
        };
        confirmWrong("1111");
        ASSERT_TRUE(processUntil([&] { return !pin()->error().isEmpty(); }));
        confirmWrong("1112");
        // Waits for the exact text, because the message from the first miss could already satisfy
        // a wait for any error.
        ASSERT_TRUE(processUntil([&] { return pin()->error() == "Incorrect PIN. 1 attempt remaining."; }));
        EXPECT_EVENTUALLY_EQ(test::cutOff(dialog), "");

        confirmWrong("1113");
        ASSERT_TRUE(processUntil([&] { return dialog->isLocked(); }, test::kPinCheckMs));
        EXPECT_EVENTUALLY_EQ(test::cutOff(dialog), "");
        EXPECT_TRUE(window.geometry().contains(dialog->geometry()));
        // The window is a local and the dialog's parent, so the dialog is closed and its events
        // processed before the window is destroyed at the end of the row.
        dialog->reject();
        processFor(20);
    }
}

TEST_F(PinEntry, LeavingACheckedTextCountsOnceWhateverIsDeleted)
{
    open(ann("246810"));
    // Four digits are enough to be checked, and 2469 is no prefix of 246810. Deleting the 9 gives
    // that text up, which counts as one miss without a confirm.
    typeAndSettle("2469");
    backspace();
    // Each count lands once its check is in, which a busy machine may not have finished.
    EXPECT_TRUE(processUntil([&] { return misses() == 1; }, test::kPinCheckMs)) << "a checked text that is shortened counts";
    EXPECT_EQ(pin()->error(), "Incorrect PIN. 2 attempts remaining.");

    pin()->edit()->clear();
    // Typing this passes through 1357 and 13579, which are long enough to be checked too. Deleting
    // all six digits must still add one miss, from 1 to 2.
    typeAndSettle("135791");
    backspace(6);
    EXPECT_TRUE(processUntil([&] { return misses() == 2; }, test::kPinCheckMs));
    // Leaves time for a surplus count to arrive, since the wait above stops as soon as the count
    // reaches 2.
    processFor(100);
    EXPECT_EQ(misses(), 2) << "its prefixes were checked on the way but count nothing more";

    typeAndSettle("2468");
    EXPECT_EQ(misses(), 2) << "a prefix of the right PIN is still in play";
    // Added to the 2468 still in the field, this completes 246810. A miss counted for 2468 would
    // have been the third and locked the dialog.
    typeAndSettle("10");
    ASSERT_TRUE(processUntil([&] { return selected().has_value(); }, test::kPinCheckMs));
    EXPECT_EQ(misses(), 0) << "a correct PIN clears the count";
}

TEST_F(PinEntry, ClosingTheDialogKeepsTheCountAndCountsWhatWasLeft)
{
    open(ann());
    typeAndSettle("1111");
    dialog->confirm();
    // Lets the confirmed check come in and empty the field, so that 9999 is typed as a text of its
    // own.
    processFor(60);
    typeAndSettle("9999");
    test::button(dialog, "Cancel")->click();
    ASSERT_TRUE(processUntil([&] { return dialog.isNull(); }));
    // Counted once its check is in, which a busy machine may not have finished yet.
    EXPECT_TRUE(processUntil([&] { return misses() == 2; }, test::kPinCheckMs)) << "the text left in the field counts";

    // A new dialog for the same user goes on from the two misses already counted, so a single
    // wrong PIN locks it.
    open(ann());
    typeAndSettle("3333");
    dialog->confirm();
    ASSERT_TRUE(processUntil([&] { return dialog->isLocked(); }, test::kPinCheckMs));
    test::button(dialog, "Cancel")->click();
    ASSERT_TRUE(processUntil([&] { return dialog.isNull(); }));
    open(ann());
    EXPECT_TRUE(dialog->isLocked()) << "reopening does not end the lockout";
}

TEST_F(PinEntry, ATextStillBeingCheckedWhenTheDialogClosesCounts)
{
    AppUser slow = ann();
    // Made without the low count that ann() uses, so that the check takes longer.
    slow.pinHash = platform::PinHash::make("2468");
    open(slow);
    test::type(pin(), "9999");
    // Closes without settling first, so the check may still be running; its result has to be
    // counted even though the dialog has been dismissed.
    dialog->reject();
    EXPECT_TRUE(processUntil([&] { return misses() == 1; }, test::kPinCheckMs));
}

TEST_F(PinEntry, ADialogTakenDownWithItsPageCountsWhatWasLeft)
{
    open(ann());
    typeAndSettle("9999");
    // Deletes the dialog directly, with neither Cancel nor reject(), as a parent widget does to
    // its children. The text left in the field must be counted on this path as well.
    delete dialog.data();
    EXPECT_TRUE(processUntil([&] { return misses() == 1; }, test::kPinCheckMs));
}

TEST_F(PinEntry, AnOldDigestIsReplacedAtTheNextCorrectEntry)
{
    signIn();
    AppUser old = ann();
    old.pinHash = platform::PinHash::legacyDigest("5791");
    // Saved before the dialog opens, so the store holds a document with the old digest for the
    // correct entry to update.
    await(container->notifier(appUsersProvider).save(old));
    open(old);
    typeAndSettle("5791");
    ASSERT_TRUE(processUntil([&] { return selected().has_value(); }, test::kPinCheckMs));
    // A separate wait, because the selection can show before the new hash has reached the store.
    ASSERT_TRUE(processUntil([&] {
        return !platform::PinHash::isLegacy(await(store->get(collection("app_users/u-ann"))).data.value("pinHash").toString());
    }, test::kPinCheckMs));
    const QString stored = await(store->get(collection("app_users/u-ann"))).data.value("pinHash").toString();
    // Only the form of the hash changes; the same PIN must still verify against what is now
    // stored.
    EXPECT_TRUE(AppUser::verifyPin("5791", stored));
}

} // namespace
