#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::settings {

// The stored values that the screen's text fields take after a pull from the cloud
// (the other controls follow their holders by themselves). An empty value leaves its
// field as it is.
struct PulledSettings {
    QString storeUrl;
    QString accessToken;
    QString aiKey;
    QString shopName;
    QString primaryColour;
    QString accentColour;
    QString vatNumber;
    QString businessAddress;
    QString notificationEmails;

    bool operator==(const PulledSettings&) const = default;
};

// Reads those values afresh from the device's preferences and secure store. A failed
// read of the secure store reaches the caller.
QCoro::Task<PulledSettings> readPulledSettings(state::ProviderContainer& container);

} // namespace ravelin::settings
