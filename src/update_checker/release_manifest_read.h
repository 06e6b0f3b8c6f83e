#pragma once

#include "update_checker/remote_version_info.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace ravelin::platform {
class HttpClient;
} // namespace ravelin::platform

namespace ravelin {

// A manifest is a few hundred bytes; anything past this is not one.
inline constexpr qint64 kMaxReleaseManifestBytes = 1024 * 1024;

// Reads one release manifest with a GET within the time-out. Throws Error with the
// reason when it cannot be read: no answer, a status other than 200, a body larger
// than kMaxReleaseManifestBytes (abandoned as soon as it is), a body that is not a JSON
// object, or a key of the wrong type.
QCoro::Task<RemoteVersionInfo> readReleaseManifest(
    platform::HttpClient& http, QUrl url, std::chrono::milliseconds timeout);

} // namespace ravelin
