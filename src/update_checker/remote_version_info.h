#pragma once

#include "update_checker/release_version.h"

#include <QJsonObject>
#include <QString>

namespace ravelin {

// One release manifest as read from the release bucket. Only the keys this desktop
// application acts on are kept; the others are type-checked when read.
struct RemoteVersionInfo {
    QString version;
    QString apkUrl;
    qint64 windowsBuildNumber = 0;
    QString windowsInstallerUrl;
    QString releaseNotes;
    qint64 minWindowsBuild = 0;

    bool operator==(const RemoteVersionInfo&) const = default;

    ReleaseIdentity identity() const { return {version, windowsBuildNumber}; }

    // Every key is optional, but one that is present must have its type (text or
    // number; a number's fraction is dropped), or the whole manifest is refused with an
    // Error naming the key. An empty `version` falls back to `androidVersion`.
    static RemoteVersionInfo fromJson(const QJsonObject& json);
};

} // namespace ravelin
