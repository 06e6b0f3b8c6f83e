#pragma once

#include "services/alert_sound_service.h"

#include <QString>

#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QSoundEffect;

namespace ravelin::app {

// The sound service on the toolkit's audio: the scan player is one sound effect per
// scan sound (each stays loaded, so a play starts at once; a play stops both first),
// the alert player a media player for the compressed order sound. Each is made on
// its first use and kept for the life of the program.
class MultimediaAlertSounds : public AlertSoundService {
public:
    // Assets are read from under the root, a URL ending in "/": the program's
    // resources unless a test names another.
    explicit MultimediaAlertSounds(QString assetRoot = QStringLiteral("qrc:/assets/"));
    ~MultimediaAlertSounds() override;

protected:
    void play(AlertSound sound) override;

private:
    QSoundEffect& effect(AlertSound sound);
    QMediaPlayer& alertPlayer();

    QString assetRoot_;
    std::unique_ptr<QSoundEffect> beep_;
    std::unique_ptr<QSoundEffect> rejected_;
    std::unique_ptr<QAudioOutput> alertOutput_;
    std::unique_ptr<QMediaPlayer> alert_;
};

} // namespace ravelin::app
