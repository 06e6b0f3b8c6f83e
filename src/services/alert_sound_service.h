#pragma once

#include <QString>

namespace ravelin {

enum class AlertSound { scanBeep, scanRejected, onlineOrder };

// Plays every short sound of the program: the scan beep, the rejected-scan tone and
// the new-online-order sound. The two scan sounds share one player and the order
// sound has its own, so a sound asked for stops what its player still plays and two
// never overlap there. The scan switch silences both scan sounds; the order sound
// always plays. Each call returns at once and the sound plays in the background; a
// sound that cannot be played (a missing asset, no audio device) is silent and leaves
// no trace.
//
// This base plays nothing: the program's start-up supplies one with audio players.
class AlertSoundService {
public:
    enum class Player { scan, alert };

    AlertSoundService() = default;
    AlertSoundService(const AlertSoundService&) = delete;
    AlertSoundService& operator=(const AlertSoundService&) = delete;
    virtual ~AlertSoundService() = default;

    void playScanBeep();
    void playScanRejected();
    void playOnlineOrder();

    // Follows the device's "Beep on scan" setting; on until set.
    void setScanBeepEnabled(bool enabled) { scanBeepEnabled_ = enabled; }
    bool scanBeepEnabled() const { return scanBeepEnabled_; }

    // The sound's path among the program's assets, as "sounds/scan_beep.wav".
    static QString assetPath(AlertSound sound);
    static Player playerOf(AlertSound sound);

protected:
    // Stops the sound's player and plays the sound on it, without waiting.
    virtual void play(AlertSound sound);

private:
    bool scanBeepEnabled_ = true;
};

} // namespace ravelin
