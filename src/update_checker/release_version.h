#pragma once

#include <QString>

namespace ravelin {

// Compares two dotted version texts part by part from the left: each part is trimmed
// and read as a whole number (anything else counts as 0), a missing part counts as 0.
// Negative when a is lower, 0 when equal, positive when a is greater; so 1.10 > 1.9
// and 1.2 = 1.2.0.
int compareVersions(const QString& a, const QString& b);

// A release or a running build: its version text and its whole build number.
struct ReleaseIdentity {
    QString version;
    qint64 buildNumber = 0;

    bool operator==(const ReleaseIdentity&) const = default;

    // Whether this is newer than other: a greater version, or the same version with a
    // greater build number. The version decides before the build.
    bool isNewerThan(const ReleaseIdentity& other) const;

    // The running build, from the version and build number it was built with; a build
    // number that is not a whole number reads as 0.
    static ReleaseIdentity ofThisBuild();
    static ReleaseIdentity parse(const QString& version, const QString& buildNumber);
};

} // namespace ravelin
