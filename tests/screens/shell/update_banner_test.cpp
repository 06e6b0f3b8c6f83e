/*
 * Drives the update banner from scripted states and checks what a user would see for them. A
 * fixture swaps the real update notifier for one the tests write to, puts the banner in a shown
 * window, and pushes states through the provider container that the banner was built with. After a
 * push the event loop runs, and then the labels, buttons, colours and the forced dialog are read
 * back. The tests cover the ordinary bar, the compulsory dialog, and the case where the app cannot
 * install the update itself.
 */
#include "screens/shell/update_banner.h"

#include "state/provider_container.h"
#include "support/wait.h"
#include "update_checker/update_providers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The update state as a test sets it.
class ScriptedUpdateState : public UpdateStateNotifier {
public:
    // Starts from a default state, which the banner treats as up to date, so nothing shows until a
    // test calls put().
    UpdateState build(state::Ref&) override { return {}; }
    void put(UpdateState next) { setState(std::move(next)); }
};

class UpdateBannerTest : public ::testing::Test {
protected:
    // The override has to be in place when the container is built, because put() casts the
    // notifier to ScriptedUpdateState without checking its type.
    UpdateBannerTest()
        : container_({state::overrideProvider(updateStateProvider,
              std::function<std::unique_ptr<UpdateStateNotifier>(state::Ref&)>(
                  [](state::Ref&) { return std::make_unique<ScriptedUpdateState>(); }))})
    {
        window_.resize(900, 600);
        banner_ = new ui::UpdateBanner(container_, &window_);
        window_.show();
    }

    void put(UpdateState next)
    {
        // This goes through the container, so the banner learns of the change by the same provider
        // it would watch in the app.
        static_cast<ScriptedUpdateState&>(container_.notifier(updateStateProvider)).put(std::move(next));
        test::processFor(20);
    }

    // Looks a label up by object name and uses the result unchecked, so the name must exist in the
    // banner.
    QString text(const char* name) const { return banner_->findChild<QLabel*>(name)->text(); }
    QPushButton* action() const { return banner_->findChild<QPushButton*>("updateAction"); }

    // The order of declaration matters: members are destroyed in reverse, so window_ deletes its
    // child banner_ while container_ is still alive.
    state::ProviderContainer container_;
    QWidget window_;
    ui::UpdateBanner* banner_;
};

UpdateState available(bool canInstall)
{
    UpdateState state;
    state.status = UpdateStatus::windowsUpdate;
    state.canInstall = canInstall;
    return state;
}

TEST_F(UpdateBannerTest, ABarWhileAnUpdateIsAvailableThatTurnsRedOnFailure)
{
    EXPECT_FALSE(banner_->isVisible()) << "nothing while up to date";
    UpdateState state = available(true);
    put(state);
    ASSERT_TRUE(banner_->isVisible());
    EXPECT_EQ(text("updateMessage"), ui::UpdateBanner::kAvailable);
    EXPECT_TRUE(action()->isVisible());
    EXPECT_EQ(action()->text(), "Update");
    EXPECT_EQ(banner_->palette().color(QPalette::Window), QColor(0x15, 0x65, 0xC0));

    // The percentage is rounded, not cut off: 0.124 gives 12%, and 0.125, which is 12.5%, gives
    // 13%.
    state.progress = 0.124;
    put(state);
    EXPECT_FALSE(action()->isVisible());
    EXPECT_TRUE(text("updateProgress").endsWith("12%"));
    state.progress = 0.125;
    put(state);
    EXPECT_TRUE(text("updateProgress").endsWith("13%"));

    // The same state object is carried from step to step, so progress is cleared here before the
    // error is set; the button then returns as Retry.
    state.progress.reset();
    // The markup in the message shows that error text is displayed literally and not rendered as
    // rich text.
    state.error = QStringLiteral("Update failed: <b>no</b> route");
    put(state);
    EXPECT_EQ(text("updateMessage"), *state.error);
    EXPECT_EQ(banner_->findChild<QLabel*>("updateMessage")->textFormat(), Qt::PlainText);
    EXPECT_EQ(action()->text(), "Retry");
    EXPECT_EQ(banner_->palette().color(QPalette::Window), QColor(0xC6, 0x28, 0x28));

    put(UpdateState{});
    EXPECT_FALSE(banner_->isVisible());
}

TEST_F(UpdateBannerTest, ACompulsoryUpdateOpensOneDialogThatCannotBeDismissed)
{
    UpdateState state = available(true);
    state.forced = true;
    put(state);
    // The same forced state is put a second time, and the count below must still find a single
    // dialog.
    put(state);
    EXPECT_FALSE(banner_->isVisible()) << "no bar";
    QDialog* dialog = banner_->forcedDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window_.findChildren<QDialog*>("forcedUpdateDialog").size(), 1);
    EXPECT_TRUE(dialog->isModal());

    // Escape and close() would each normally end a QDialog; afterwards the very same dialog must
    // still be up, not a replacement.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    test::processFor(20);
    ASSERT_EQ(banner_->forcedDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());

    // A progress of 0.0 is a value that is set, unlike an empty one, so it must show 0% and hide
    // the button.
    state.progress = 0.0;
    put(state);
    const auto* progress = dialog->findChild<QLabel*>("forcedUpdateProgress");
    EXPECT_EQ(progress->text(), "Downloading… 0%");
    EXPECT_FALSE(dialog->findChild<QPushButton*>("forcedUpdateButton")->isVisible());
    state.progress = 1.0;
    put(state);
    EXPECT_EQ(progress->text(), "Downloading… 100%");
    // A failure is not shown in the dialog: its button returns.
    state.progress.reset();
    state.error = QStringLiteral("Update failed: x");
    put(state);
    EXPECT_TRUE(dialog->findChild<QPushButton*>("forcedUpdateButton")->isVisible());
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(UpdateBannerTest, WithoutASignatureCheckTheUpdateIsInstalledByHandAndNothingBlocks)
{
    UpdateState state = available(false);
    put(state);
    EXPECT_EQ(text("updateMessage"), ui::UpdateBanner::kAvailableByHand);
    EXPECT_TRUE(banner_->findChild<QLabel*>("updateByHand")->isVisible());
    EXPECT_FALSE(action()->isVisible());

    // Forcing an update that cannot be installed from here changes the message but opens no
    // dialog, since a modal one would lock the user out with nothing to press.
    state.forced = true;
    put(state);
    EXPECT_TRUE(banner_->isVisible());
    EXPECT_EQ(text("updateMessage"), ui::UpdateBanner::kRequiredByHand);
    EXPECT_EQ(banner_->forcedDialog(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
