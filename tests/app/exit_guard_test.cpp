/*
 * Checks what happens when the main window is closed: at once before there is a page, otherwise
 * after a question whose words depend on the card reader's state. The fixture joins a window, a
 * container and the guard; a test sets the reader's state through the container, closes the
 * window, and answers by clicking a button of the dialog. The last test asks the dialog for its
 * messages directly, with no window.
 */
#include "app/exit_confirm_dialog.h"
#include "app/exit_guard.h"
#include "app/main_window.h"
#include "providers/pos/card_reader_provider.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::app;

namespace {

struct GuardFixture : ::testing::Test {
    state::ProviderContainer container;
    MainWindow window;
    QWidget* page = nullptr;
    // The callback reads the page when it is called, not when the guard is built, so the guard
    // sees null until showPage() has run and the label from then on.
    ExitGuard* guard = new ExitGuard(window, container, [this] { return page; });

    void showPage()
    {
        page = new QLabel("page");
        window.showPage(page);
        window.show();
    }
    ExitConfirmDialog* question() { return window.findChild<ExitConfirmDialog*>(); }
    // An ASSERT or FAIL in here ends this helper alone, not the test that called it. After the
    // click the waiting events are run, so what the answer sets off has happened on return; the
    // loop is left at once because the dialog and its buttons may be gone by then.
    void answer(const QString& button)
    {
        ExitConfirmDialog* dialog = question();
        ASSERT_NE(dialog, nullptr);
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (b->text() == button) {
                QTest::mouseClick(b, Qt::LeftButton);
                QCoreApplication::processEvents();
                return;
            }
        }
        FAIL() << "no button " << button.toStdString();
    }
};

TEST_F(GuardFixture, CloseBeforeTheFirstPageGoesWithoutAQuestion)
{
    window.show();
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(question(), nullptr);
}

TEST_F(GuardFixture, CloseDuringAPaymentWarnsAndStayKeepsTheWindow)
{
    showPage();
    container.notifier(stripeTerminalProvider).update({.status = StripeTerminalStatus::collectingPayment});
    // close() returns with the window still open and the question showing, so the test can go on
    // to look at it and answer.
    window.close();
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->windowTitle(), "Close the app?");
    EXPECT_EQ(question()->findChild<QLabel*>("exitMessage")->text(),
        "A card payment is in progress. Closing the app now will interrupt it and disconnect the card reader.\n\n"
        "Only continue if you are sure.");
    // The warning gives the confirming button a style of its own; the plain question in the next
    // test leaves it without one.
    EXPECT_FALSE(question()->findChild<QPushButton*>("exitConfirm")->styleSheet().isEmpty());
    window.close(); // a second click while the question is open does nothing
    EXPECT_EQ(window.findChildren<ExitConfirmDialog*>().size(), 1);
    answer("Stay");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(guard->isPrompting());
}

TEST_F(GuardFixture, ConfirmingClosesTheWindow)
{
    showPage();
    window.close();
    EXPECT_EQ(question()->findChild<QLabel*>("exitMessage")->text(), "Are you sure you want to close Ravelin?");
    EXPECT_TRUE(question()->findChild<QPushButton*>("exitConfirm")->styleSheet().isEmpty());
    answer("Close");
    EXPECT_FALSE(window.isVisible());
}

TEST(ExitConfirmDialog, Messages)
{
    // The reader's warning needs a reader's name besides the connected status: the last case has
    // the status alone and gets the plain question. A payment under way gets its warning with no
    // name given.
    const StripeTerminalState connected{.status = StripeTerminalStatus::connected, .connectedReader = "WisePOS"};
    EXPECT_EQ(ExitConfirmDialog::messageFor(ExitAction::Minimise, connected),
        "A card reader is connected. Minimising the app will disconnect it, and you will need to reconnect the "
        "reader afterwards.\n\nAre you sure?");
    EXPECT_EQ(ExitConfirmDialog::messageFor(ExitAction::Minimise, {.status = StripeTerminalStatus::confirming}),
        "A card payment is in progress. Minimising the app now will interrupt it and disconnect the card reader.\n\n"
        "Only continue if you are sure.");
    EXPECT_EQ(ExitConfirmDialog::messageFor(ExitAction::Minimise, {.status = StripeTerminalStatus::connected}),
        "Are you sure you want to minimise Ravelin?");
}

} // namespace
