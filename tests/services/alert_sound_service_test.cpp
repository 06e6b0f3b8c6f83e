/*
 * Checks which alert sounds play with the scan switch on or off, and which asset and player belong
 * to each sound, using a recorder that lists the sounds played.
 */
#include "support/core/recording_alert_sounds.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(AlertSounds, TheScanSwitchSilencesBothScanSoundsButNeverTheOrderSound)
{
    struct Row {
        const char* name;
        bool scanSwitch;
        std::vector<AlertSound> played;
    };
    const Row rows[] = {
        {"switch on", true, {AlertSound::scanBeep, AlertSound::scanRejected, AlertSound::onlineOrder}},
        {"switch off", false, {AlertSound::onlineOrder}},
    };
    for (const Row& row : rows) {
        // A fresh recorder for each row keeps the sounds of one case out of the next.
        test::RecordingAlertSounds sounds;
        sounds.setScanBeepEnabled(row.scanSwitch);
        sounds.playScanBeep();
        sounds.playScanRejected();
        sounds.playOnlineOrder();
        // Compares the order as well as the set, so with the switch on the sounds must be recorded
        // as they were asked for.
        EXPECT_EQ(sounds.played, row.played) << row.name;
    }
}

TEST(AlertSounds, EachSoundHasItsAssetAndThePlayerItShares)
{
    using Player = AlertSoundService::Player;
    EXPECT_EQ(AlertSoundService::assetPath(AlertSound::scanBeep), "sounds/scan_beep.wav");
    EXPECT_EQ(AlertSoundService::assetPath(AlertSound::scanRejected), "sounds/payment_declined.wav");
    EXPECT_EQ(AlertSoundService::assetPath(AlertSound::onlineOrder), "sounds/new_order.mp3");
    // Both scan sounds share one player, while the order sound has its own.
    EXPECT_EQ(AlertSoundService::playerOf(AlertSound::scanBeep), Player::scan);
    EXPECT_EQ(AlertSoundService::playerOf(AlertSound::scanRejected), Player::scan);
    EXPECT_EQ(AlertSoundService::playerOf(AlertSound::onlineOrder), Player::alert);
}

} // namespace
