/*
 * Drives scanner views through a scripted camera and checks which codes reach the caller, what is
 * played and when the camera is claimed. Views share one camera owner, and detections go to the
 * view that holds it. Claiming happens through the event loop, so a test shows the view and waits
 * until it holds a started camera before sending detections. Time for the repeat window comes from
 * the rig's clock, which moves when a test sets it.
 */
#include "widgets/barcode_scanner_view.h"

#include "support/core/recording_alert_sounds.h"
#include "support/scripted_camera_scanner.h"
#include "support/wait.h"
#include "widgets/tab_focus.h"

#include <QGuiApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>

using namespace ravelin;
using namespace std::chrono_literals;
using ravelin::test::processUntil;

namespace {

// Scanner views on one scripted camera, with a clock the test sets and recorded sounds.
struct ViewRig : test::ScriptedCamera {
    qint64 clockMs = 0;
    std::shared_ptr<test::RecordingAlertSounds> sounds = std::make_shared<test::RecordingAlertSounds>();

    // The callbacks refer to the caller's list and to this rig's clock, so both must live for as
    // long as detections can arrive.
    std::unique_ptr<ui::BarcodeScannerView> view(QStringList& codes, int windowMs = 800, QWidget* parent = nullptr)
    {
        ui::BarcodeScannerView::Options options;
        options.onCode = [&codes](const QString& code) { codes.append(code); };
        options.repeatWindowMs = windowMs;
        auto made = std::make_unique<ui::BarcodeScannerView>(
            std::move(options), ui::BarcodeScannerView::Services{owner, sounds, [this] { return clockMs; }}, parent);
        return made;
    }
    // Hands the holder a detection at the given time.
    void seeAt(qint64 ms, const QStringList& codes)
    {
        // The clock is set first, because the view reads it while handling the detection.
        clockMs = ms;
        scanner().see(codes);
    }
};

TEST(BarcodeScannerView, TheSameCodeWaitsForItsWindowAndOthersPassAtOnce)
{
    struct Case {
        const char* what;
        std::vector<std::pair<qint64, QString>> seen;
        QStringList accepted;
        int beeps;
    };
    // With a window of 800 ms a repeat after 799 is dropped and one after exactly 800 passes.
    // Another code does not wait, and a code that is blank after trimming is ignored without a
    // beep.
    const std::vector<Case> cases{
        {"799 ms apart", {{1000, "5000157024595"}, {1799, "5000157024595"}}, {"5000157024595"}, 1},
        {"800 ms apart", {{1000, "5000157024595"}, {1800, "5000157024595"}}, {"5000157024595", "5000157024595"}, 2},
        {"different codes", {{1000, "111"}, {1001, "222"}}, {"111", "222"}, 2},
        {"trimmed", {{1000, " 111 \n"}}, {"111"}, 1},
        {"blanks", {{1000, "   "}}, {}, 0},
    };
    for (const Case& c : cases) {
        ViewRig rig;
        QStringList codes;
        auto view = rig.view(codes);
        view->show();
        // Being the holder is not enough: the camera must also have been started once, or the
        // detection could come too early.
        ASSERT_TRUE(processUntil([&] { return rig.owner->holder() == view.get() && rig.starts() == 1; })) << c.what;
        for (const auto& [at, code] : c.seen)
            rig.seeAt(at, {code});
        EXPECT_EQ(codes, c.accepted) << c.what;
        // One beep per accepted code, so a dropped repeat is silent.
        EXPECT_EQ(rig.sounds->played, std::vector<AlertSound>(c.beeps, AlertSound::scanBeep)) << c.what;
    }
    // A detection without a readable code reaches nobody.
    ViewRig rig;
    QStringList codes;
    auto view = rig.view(codes);
    view->show();
    ASSERT_TRUE(processUntil([&] { return rig.owner->holder() == view.get() && rig.starts() == 1; }));
    // First a detection whose one code has no text, then one with no codes at all.
    rig.scanner().see(ui::Detection{{std::nullopt}});
    rig.scanner().see(ui::Detection{});
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_TRUE(rig.sounds->played.empty());
}

TEST(BarcodeScannerView, ARejectedCodePassesAgainAtOnceAndABumpRestartsTheWindow)
{
    ViewRig rig;
    QStringList codes;
    auto view = rig.view(codes);
    view->show();
    ASSERT_TRUE(processUntil([&] { return rig.owner->holder() == view.get() && rig.starts() == 1; }));
    rig.seeAt(1000, {"999"});
    // The code was accepted at 1000, so without the rejection a repeat at 1100 would fall inside
    // the 800 ms window.
    test::await(view->rejectScan("999"));
    EXPECT_EQ(rig.sounds->played, (std::vector<AlertSound>{AlertSound::scanBeep, AlertSound::scanRejected}));
    // The camera was stopped and started again, so that it reads the label again.
    EXPECT_EQ(rig.script->log, (QStringList{"start1", "stop1", "start1"}));
    rig.seeAt(1100, {"999"});
    EXPECT_EQ(codes, (QStringList{"999", "999"}));

    // The last acceptance was at 1100, so the window would be over at 1900. The bump at 1700 moves
    // its end to 2500.
    rig.clockMs = 1700;
    view->bumpDedupe();
    rig.seeAt(2200, {"999"}); // 1100 ms after the last, 500 after the bump
    EXPECT_EQ(codes.size(), 2);
    // Exactly 800 ms after the bump. The dropped sighting at 2200 did not restart the window, or
    // this one would be dropped too.
    rig.seeAt(2500, {"999"});
    EXPECT_EQ(codes.size(), 3);
}

TEST(BarcodeScannerView, TheCameraFollowsTheShownTab)
{
    ViewRig rig;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* tillTab = new ui::TabFocus("till", &window);
    auto* barTab = new ui::TabFocus("bar", &window);
    column->addWidget(tillTab);
    column->addWidget(barTab);
    QStringList tillCodes, barCodes;
    auto* till = rig.view(tillCodes, 800).release();
    auto* bar = rig.view(barCodes, 1500).release();
    tillTab->setView(till);
    barTab->setView(bar);
    // Focus is set before the window is shown, so the till's view is the one entitled to the
    // camera from the start.
    tillTab->setFocused(true);
    window.show();

    // The controller is checked before the scanner is used, as the owner may have none while the
    // camera changes hands.
    const auto holdsRunning = [&](const ui::BarcodeScannerView* view) {
        return rig.owner->holder() == view && rig.owner->controller() && rig.scanner().running();
    };
    const QString claimedByBar = "CLAIM by " + ui::CameraOwner::identityOf(bar);
    ASSERT_TRUE(processUntil([&] { return holdsRunning(till); }));
    // Gives the hidden view time to claim, so that finding no claim means something.
    test::processFor(20);
    EXPECT_TRUE(rig.trace.filter(claimedByBar).isEmpty()) << "the view of the hidden tab never claims";
    rig.seeAt(1000, {"111"});

    // The old tab loses focus before the new one gains it, so the two are not focused together.
    tillTab->setFocused(false);
    barTab->setFocused(true);
    ASSERT_TRUE(processUntil([&] { return holdsRunning(bar); }));
    EXPECT_EQ(rig.trace.filter(claimedByBar).size(), 1);
    rig.seeAt(1100, {"222"});
    // Neither list has the other's code: the till's view hears nothing more once the bar holds the
    // camera.
    EXPECT_EQ(tillCodes, QStringList{"111"});
    EXPECT_EQ(barCodes, QStringList{"222"});

    // Leaving the foreground stops the camera and keeps the holder; coming back replaces
    // the scanner and claims it again.
    const int made = rig.script->made;
    // The signal is emitted by hand, so the view reacts as if the application had lost the
    // foreground.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    ASSERT_TRUE(processUntil([&] { return !rig.scanner().running(); }));
    EXPECT_EQ(rig.owner->holder(), bar);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(processUntil([&] { return rig.script->made == made + 1 && holdsRunning(bar); }));
    // The scanner in use before the return is disposed of, not left beside its replacement.
    EXPECT_TRUE(rig.script->log.contains("dispose" + QString::number(made)));
    rig.seeAt(3000, {"333"});
    EXPECT_EQ(barCodes, (QStringList{"222", "333"}));
}

TEST(BarcodeScannerView, ACameraWithoutItsPreviewIsClaimedAtMostSixTimes)
{
    ViewRig rig;
    // Eight failures are scripted, more than the six expected, so stopping at six is the view's
    // own limit and not the script running out.
    rig.script->starts.assign(8, test::ScriptedCameraScanner::Fail{"controllerNotAttached"});
    QStringList codes;
    auto view = rig.view(codes);
    view->show();
    ASSERT_TRUE(processUntil([&] { return rig.waits.size() == 6; }));
    // Time for a seventh start to show itself, if one followed the last wait.
    test::processFor(20);
    EXPECT_EQ(rig.starts(), 6);
    // Each wait is 120 ms longer than the one before.
    EXPECT_EQ(rig.waits, (QList<std::chrono::milliseconds>{120ms, 240ms, 360ms, 480ms, 600ms, 720ms}));
    // The owner shows the failure; "Retry" claims again.
    EXPECT_EQ(rig.owner->lastError(), QString("controllerNotAttached"));
    // Two scripted failures are left, so this start fails as well. The check below asks for at
    // least seven, since the view may go on trying after a retry.
    test::await(view->restartCamera());
    EXPECT_GE(rig.starts(), 7);
}

} // namespace
