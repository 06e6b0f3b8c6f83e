/*
 * Turns each request for a sound into a call of the virtual play, which a derived class overrides
 * to be heard. The scan switch is tested before play is reached, so an override need not know of
 * it.
 */
#include "services/alert_sound_service.h"

namespace ravelin {

void AlertSoundService::playScanBeep()
{
    if (scanBeepEnabled_)
        play(AlertSound::scanBeep);
}

void AlertSoundService::playScanRejected()
{
    if (scanBeepEnabled_)
        play(AlertSound::scanRejected);
}

void AlertSoundService::playOnlineOrder() { play(AlertSound::onlineOrder); }

QString AlertSoundService::assetPath(AlertSound sound)
{
    switch (sound) {
    case AlertSound::scanBeep:
        return QStringLiteral("sounds/scan_beep.wav");
    case AlertSound::scanRejected:
        return QStringLiteral("sounds/payment_declined.wav");
    case AlertSound::onlineOrder:
        break;
    }
    // Standing after the switch, this return gives every path a value without a default label.
    return QStringLiteral("sounds/new_order.mp3");
}

AlertSoundService::Player AlertSoundService::playerOf(AlertSound sound)
{
    return sound == AlertSound::onlineOrder ? Player::alert : Player::scan;
}

void AlertSoundService::play(AlertSound) {}

} // namespace ravelin
