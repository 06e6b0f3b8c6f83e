#include "app/multimedia_alert_sounds.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

namespace ravelin::app {

namespace {

constexpr float kScanVolume = 0.6f;
constexpr float kAlertVolume = 0.8f;

} // namespace

MultimediaAlertSounds::MultimediaAlertSounds(QString assetRoot) : assetRoot_(std::move(assetRoot)) {}

MultimediaAlertSounds::~MultimediaAlertSounds() = default;

QSoundEffect& MultimediaAlertSounds::effect(AlertSound sound)
{
    std::unique_ptr<QSoundEffect>& slot = sound == AlertSound::scanBeep ? beep_ : rejected_;
    if (!slot) {
        slot = std::make_unique<QSoundEffect>();
        slot->setVolume(kScanVolume);
        slot->setSource(QUrl(assetRoot_ + assetPath(sound)));
    }
    return *slot;
}

QMediaPlayer& MultimediaAlertSounds::alertPlayer()
{
    if (!alert_) {
        alertOutput_ = std::make_unique<QAudioOutput>();
        alertOutput_->setVolume(kAlertVolume);
        alert_ = std::make_unique<QMediaPlayer>();
        alert_->setAudioOutput(alertOutput_.get());
        alert_->setSource(QUrl(assetRoot_ + assetPath(AlertSound::onlineOrder)));
    }
    return *alert_;
}

void MultimediaAlertSounds::play(AlertSound sound)
{
    // Neither player reports a failure by throwing: a sound it cannot load or play
    // sets its error state and stays silent. Without an audio device nothing is
    // played at all: the toolkit's media player crashes its render thread there.
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    if (playerOf(sound) == Player::alert) {
        QMediaPlayer& player = alertPlayer();
        player.stop();
        player.play();
        return;
    }
    if (beep_)
        beep_->stop();
    if (rejected_)
        rejected_->stop();
    effect(sound).play();
}

} // namespace ravelin::app
