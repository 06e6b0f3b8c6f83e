#include "widgets/code_capture/camera_owner.h"

#include "support/scripted_camera_scanner.h"
#include "support/wait.h"

#include <QObject>

#include <gtest/gtest.h>

#include <chrono>

using namespace ravelin;
using namespace std::chrono_literals;
using ravelin::test::await;
using ravelin::test::processUntil;
using ravelin::test::ScriptedCameraScanner;

namespace {

// The scripted camera with two views' handlers.
struct OwnerRig : test::ScriptedCamera {
    ui::CameraOwner& owner = *ScriptedCamera::owner;
    QObject viewA, viewB;
    QStringList seenByA, seenByB;

    ui::CameraOwner::Handler collect(QStringList& into)
    {
        return [&into](const ui::Detection& detection) { into.append(*detection.first().rawText); };
    }
    QString id(const QObject& view) const { return ui::CameraOwner::identityOf(&view); }
};

TEST(CameraOwner, HandsTheCameraOverInTheOrderAsked)
{
    OwnerRig rig;
    // The first claim: the trace reads its holder and no scanner yet.
    auto first = rig.owner.claim(&rig.viewA, rig.collect(rig.seenByA));
    ASSERT_EQ(rig.trace.size(), 1);
    EXPECT_EQ(rig.trace[0], "[CAM] CLAIM by " + rig.id(rig.viewA) + " (holder=" + rig.id(rig.viewA) + " ctrl=none)");
    await(std::move(first));
    ASSERT_TRUE(rig.scanner().running());
    rig.scanner().see(QStringList{"111"});
    EXPECT_EQ(rig.seenByA, QStringList{"111"});

    struct Step {
        const char* what;
        std::function<QCoro::Task<>()> act;
        QStringList traced; // lines starting so, in order
        QString holder;     // "A", "B" or "" after the step
    };
    const QString a = rig.id(rig.viewA), b = rig.id(rig.viewB);
    const std::vector<Step> steps{
        {"A claims again: no trace", [&] { return rig.owner.claim(&rig.viewA, rig.collect(rig.seenByA)); }, {}, "A"},
        {"a non-holder's release does nothing", [&] { return rig.owner.release(&rig.viewB); }, {}, "A"},
        {"a non-holder's pause does nothing", [&] { return rig.owner.pause(&rig.viewB); }, {}, "A"},
        {"B claims while A holds", [&] { return rig.owner.claim(&rig.viewB, rig.collect(rig.seenByB)); },
            {"[CAM] CLAIM by " + b + " (holder=" + b}, "B"},
        {"the holder's pause keeps it", [&] { return rig.owner.pause(&rig.viewB); }, {"[CAM] PAUSE by " + b}, "B"},
        {"the holder's release", [&] { return rig.owner.release(&rig.viewB); }, {"[CAM] RELEASE by " + b + " (holder=" + b},
            ""},
    };
    for (const Step& step : steps) {
        rig.trace.clear();
        await(step.act());
        ASSERT_EQ(rig.trace.size(), step.traced.size()) << step.what << ": " << rig.trace.join('\n').toStdString();
        for (qsizetype i = 0; i < step.traced.size(); ++i)
            EXPECT_TRUE(rig.trace[i].startsWith(step.traced[i])) << step.what << ": " << rig.trace[i].toStdString();
        const QObject* holder = step.holder == "A" ? &rig.viewA : step.holder == "B" ? &rig.viewB : nullptr;
        EXPECT_EQ(rig.owner.holder(), holder) << step.what;
    }
    // After the release a detection reaches nobody.
    rig.trace.clear();
    rig.scanner().see(QStringList{"222"});
    EXPECT_EQ(rig.seenByA, QStringList{"111"});
    EXPECT_TRUE(rig.seenByB.isEmpty());
    ASSERT_EQ(rig.trace.size(), 1);
    EXPECT_TRUE(rig.trace[0].startsWith("[CAM] SCAN DROPPED \u2014 no holder (holder=null ctrl="));
    EXPECT_EQ(rig.owner.release(&rig.viewA).isReady(), true);
}

TEST(CameraOwner, ANewClaimTakesTheHolderAtOnceAndStartsAfterQueuedWork)
{
    OwnerRig rig;
    await(rig.owner.claim(&rig.viewA, rig.collect(rig.seenByA)));
    rig.script->log.clear();
    // A asks for a pause; B's claim comes before that has ended.
    auto paused = rig.owner.pause(&rig.viewA);
    auto claimed = rig.owner.claim(&rig.viewB, rig.collect(rig.seenByB));
    EXPECT_EQ(rig.owner.holder(), &rig.viewB);
    rig.scanner().see(QStringList{"333"});
    EXPECT_TRUE(rig.seenByA.isEmpty());
    EXPECT_EQ(rig.seenByB, QStringList{"333"});
    await(std::move(paused));
    await(std::move(claimed));
    // B's start came after the stop A asked for first.
    EXPECT_EQ(rig.script->log, (QStringList{"stop1", "start1"}));
}

TEST(CameraOwner, FailedStartsAreRecordedAndNeverBlockTheQueue)
{
    OwnerRig rig;
    rig.script->starts = {ScriptedCameraScanner::Fail{"camera busy"}};
    int revisions = 0;
    QObject::connect(&rig.owner, &ui::CameraOwner::revisionChanged, [&] { ++revisions; });
    auto failing = rig.owner.claim(&rig.viewA, rig.collect(rig.seenByA));
    auto next = rig.owner.claim(&rig.viewA, rig.collect(rig.seenByA));
    EXPECT_THROW(await(std::move(failing)), Error);
    await(std::move(next));
    EXPECT_EQ(rig.owner.lastError(), std::nullopt);
    // Made (1), failed (2), cleared by the next start (3).
    EXPECT_EQ(revisions, 3);

    // Five failed rearm starts: waits of 120 … 480 ms, then the error is kept.
    rig.script->starts.assign(5, ScriptedCameraScanner::Fail{"sensor fault"});
    rig.trace.clear();
    await(rig.owner.rearm(&rig.viewA));
    EXPECT_EQ(rig.waits, (QList<std::chrono::milliseconds>{120ms, 240ms, 360ms, 480ms}));
    EXPECT_EQ(rig.owner.lastError(), QString("sensor fault"));
    ASSERT_FALSE(rig.trace.isEmpty());
    EXPECT_TRUE(rig.trace.last().startsWith("[CAM] REARM failed after 5: sensor fault"));

    // A rearm that starts at the third attempt clears the error.
    rig.waits.clear();
    rig.script->starts.assign(2, ScriptedCameraScanner::Fail{"sensor fault"});
    await(rig.owner.rearm(&rig.viewA));
    EXPECT_EQ(rig.waits, (QList<std::chrono::milliseconds>{120ms, 240ms}));
    EXPECT_EQ(rig.owner.lastError(), std::nullopt);
}

TEST(CameraOwner, AStartThatNeverEndsFailsAtTheLimitAndTheNextRuns)
{
    OwnerRig rig;
    rig.script->starts = {ScriptedCameraScanner::Hang{}};
    bool failed = false, done = false;
    auto watch = [&](QCoro::Task<> task, bool& flag, bool expectFailure) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const Error&) {
            flag = expectFailure;
            co_return;
        }
        flag = !expectFailure;
    };
    auto hung = watch(rig.owner.claim(&rig.viewA, rig.collect(rig.seenByA)), failed, true);
    auto after = watch(rig.owner.claim(&rig.viewA, rig.collect(rig.seenByA)), done, false);
    test::processFor(20);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(done);
    rig.timers.advance(ui::CameraOwner::kOperationLimit);
    EXPECT_TRUE(processUntil([&] { return failed && done; }));
    EXPECT_EQ(rig.script->log, (QStringList{"start1", "start1"}));
    // The late start cleared nothing; the next start, which worked, cleared the limit's
    // error.
    EXPECT_EQ(rig.owner.lastError(), std::nullopt);
}

TEST(CameraOwner, RestartReplacesTheScannerAndClaimsItForTheHolder)
{
    OwnerRig rig;
    await(rig.owner.claim(&rig.viewA, rig.collect(rig.seenByA)));
    await(rig.owner.restart(&rig.viewB)); // not the holder: nothing
    EXPECT_EQ(rig.scanners.size(), 1u);
    await(rig.owner.restart(&rig.viewA));
    ASSERT_EQ(rig.scanners.size(), 2u);
    EXPECT_EQ(rig.script->log, (QStringList{"start1", "dispose1", "start2"}));
    rig.scanner().see(QStringList{"444"});
    EXPECT_EQ(rig.seenByA, QStringList{"444"});
}

} // namespace
