#pragma once

#include "update_checker/release_version.h"
#include "update_checker/remote_version_info.h"

#include <optional>

namespace ravelin {

enum class UpdateStatus { upToDate, windowsUpdate };

// What one check found, from the manifests it could read.
struct CheckFindings {
    RemoteVersionInfo latest;
    UpdateStatus status = UpdateStatus::upToDate;
    bool forced = false;
    bool isTestBuild = false;

    bool operator==(const CheckFindings&) const = default;
};

// The rules of one update check over the stable and test manifests (either may be
// unread; the test one is read only while this device takes test builds). None when
// neither was read: the check then changes nothing.
//  - The running build is a test build when the stable manifest is unread and the test
//    one was read, or when it has the stable version with a higher build number.
//  - The test release wins only when strictly newer than the stable one.
//  - The chosen release is an update when newer than the running build, and forced
//    when it is an update and the running build is below its `minWindowsBuild`.
std::optional<CheckFindings> evaluateCheck(const std::optional<RemoteVersionInfo>& stable,
    const std::optional<RemoteVersionInfo>& test, bool testBuildsEnabled, const ReleaseIdentity& running);

} // namespace ravelin
