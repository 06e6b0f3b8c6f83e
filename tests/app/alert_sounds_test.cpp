/*
 * Checks the alert sounds from three sides: the scan beep's switch as the application root wires
 * it to the settings, the players when a sound cannot be played, and the sound files built into
 * the program. The first test builds a whole container, window and root and drives the switch
 * through the container's notifier. The other two need no container: one calls the player class
 * directly and watches the crash log, the other reads the assets by the paths the service gives.
 */
#include "app/main_window.h"
#include "app/media_backend.h"
#include "app/multimedia_alert_sounds.h"
#include "app/platform_services.h"
#include "app/ravelin_app.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/alert_sound_provider.h"
#include "providers/area_registry.h"
#include "providers/pos/pos_settings.h"
#include "registry/application_areas.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

TEST(AlertSoundsAtTheRoot, TheScanSwitchFollowsTheStoredSettingAndEveryChange)
{
    QTemporaryDir dir;
    platform::BoxStore boxes;
    boxes.init(dir.path());
    for (const QStringView name : platform::kStartupBoxes)
        await(boxes.open(name.toString()));
    auto prefs = std::make_shared<platform::Preferences>(dir.filePath("prefs.ini"));
    // Stored before the container and the root exist, so the root meets it as a setting left by an
    // earlier run.
    prefs->setBool("scan_beep_enabled", false);
    auto overrides = app::platformOverrides({{}, &boxes, prefs, std::make_shared<platform::MemorySecureStore>(),
        {dir.filePath("store.sqlite"), dir.filePath("files")}});
    overrides.push_back(state::overrideWithValue(areaRegistryProvider, applicationAreas()));
    state::ProviderContainer container(std::move(overrides));
    app::MainWindow window;
    app::RavelinApp root(container, window);
    const std::shared_ptr<AlertSoundService> sounds = container.read(alertSoundServiceProvider);
    ASSERT_NE(dynamic_cast<app::MultimediaAlertSounds*>(sounds.get()), nullptr) << "start-up supplies the players";
    // The stored value may need some turns of the event loop to reach the service, hence the wait.
    // The two changes below are expected by the time set() returns, with no events run in between.
    EXPECT_TRUE(processUntil([&] { return !sounds->scanBeepEnabled(); })) << "the stored setting";
    container.notifier(scanBeepEnabledProvider).set(true);
    EXPECT_TRUE(sounds->scanBeepEnabled());
    container.notifier(scanBeepEnabledProvider).set(false);
    EXPECT_FALSE(sounds->scanBeepEnabled());
}

// A missing asset here; and the program's own sounds where the machine has no audio
// device, as a test machine has none.
TEST(AlertSoundsAtTheRoot, ASoundThatCannotBePlayedIsSilentAndLeavesNoTrace)
{
    app::chooseMediaBackend();
    QTemporaryDir dir;
    platform::CrashLog::init();
    // Taken after init and before the first player is made, so the comparison at the end covers
    // only what the sounds wrote. With no log at either time both are nullopt and equal.
    const std::optional<QString> before = platform::CrashLog::readOrNull();
    // The folder is never created inside the temporary one, so no sound file can be found under
    // it.
    app::MultimediaAlertSounds sounds(QUrl::fromLocalFile(dir.filePath("nothing/")).toString());
    sounds.playScanBeep();
    sounds.playScanRejected();
    sounds.playOnlineOrder();
    sounds.playScanBeep();
    app::MultimediaAlertSounds own;
    own.playScanBeep();
    own.playScanRejected();
    own.playOnlineOrder();
    own.playOnlineOrder();
    // A player can report a failure later, through the event loop; these 300 ms let such reports
    // arrive before the log is compared.
    processFor(300);
    EXPECT_EQ(platform::CrashLog::readOrNull(), before);
}

TEST(AlertSoundsAtTheRoot, TheThreeSoundsAreAmongTheProgramsAssets)
{
    struct Row {
        AlertSound sound;
        QByteArray start;
        qsizetype at;
        QByteArray mark;
    };
    // In a WAV file "RIFF" is followed by four bytes of length, so "WAVE" stands at byte 8. The
    // last row checks its first byte alone: start and mark are the same there.
    const Row rows[] = {
        {AlertSound::scanBeep, "RIFF", 8, "WAVE"},
        {AlertSound::scanRejected, "RIFF", 8, "WAVE"},
        {AlertSound::onlineOrder, "\xff", 0, "\xff"},
    };
    for (const Row& row : rows) {
        QFile file(":/assets/" + AlertSoundService::assetPath(row.sound));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith(row.start)) << file.fileName().toStdString();
        EXPECT_EQ(bytes.mid(row.at, row.mark.size()), row.mark) << file.fileName().toStdString();
        EXPECT_GT(bytes.size(), 4000) << file.fileName().toStdString();
    }
}

} // namespace
