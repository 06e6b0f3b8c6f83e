#pragma once

#include "services/alert_sound_service.h"

#include <vector>

namespace ravelin::test {

// The sound service with its scan switch, noting each sound it would play instead of
// playing it.
class RecordingAlertSounds : public AlertSoundService {
public:
    std::vector<AlertSound> played;

protected:
    void play(AlertSound sound) override { played.push_back(sound); }
};

} // namespace ravelin::test
