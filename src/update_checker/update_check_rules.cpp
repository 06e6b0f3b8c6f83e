/*
 * Decides from the manifests that were read which release counts as latest, and how it relates to
 * the running build.
 */
#include "update_checker/update_check_rules.h"

namespace ravelin {

std::optional<CheckFindings> evaluateCheck(const std::optional<RemoteVersionInfo>& stable,
    const std::optional<RemoteVersionInfo>& test, bool testBuildsEnabled, const ReleaseIdentity& running)
{
    // A test manifest passed in while test builds are off is ignored.
    const std::optional<RemoteVersionInfo> offered = testBuildsEnabled ? test : std::nullopt;
    if (!stable && !offered)
        return std::nullopt;
    CheckFindings findings;
    if (!stable)
        findings.isTestBuild = true;
    else
        findings.isTestBuild = compareVersions(running.version, stable->version) == 0
            && running.buildNumber > stable->windowsBuildNumber;

    // The early return guarantees that offered is set when stable is not.
    if (!stable)
        findings.latest = *offered;
    else if (offered && offered->identity().isNewerThan(stable->identity()))
        findings.latest = *offered;
    else
        findings.latest = *stable;

    const bool newer = findings.latest.identity().isNewerThan(running);
    findings.status = newer ? UpdateStatus::windowsUpdate : UpdateStatus::upToDate;
    // Build 40 with a minimum of 42 is forced, at 42 it is optional.
    findings.forced = newer && running.buildNumber < findings.latest.minWindowsBuild;
    return findings;
}

} // namespace ravelin
