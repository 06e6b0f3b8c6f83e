/*
 * Checks the rules that turn manifests and a running build into an update decision, without
 * network or service. The tests follow the data: versions are compared, JSON becomes
 * RemoteVersionInfo, UpdateConfig gives the addresses, and evaluateCheck combines both releases
 * with the running build. Nothing is shared between the tests but the two small builders at the
 * top.
 */
#include "update_checker/release_version.h"
#include "update_checker/remote_version_info.h"
#include "update_checker/update_check_rules.h"
#include "update_checker/update_config.h"

#include "platform/error.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The default minimum of 0 lies below every running build used here, so a row can be forced only
// when it states a minimum itself.
RemoteVersionInfo release(const char* version, qint64 build, qint64 minBuild = 0)
{
    RemoteVersionInfo info;
    info.version = QString::fromLatin1(version);
    info.windowsBuildNumber = build;
    info.minWindowsBuild = minBuild;
    return info;
}

// Text that does not parse gives an empty object rather than a failure, so a slip in a literal
// would look like a manifest without keys.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

TEST(ReleaseVersion, ComparesDottedNumbersPartByPart)
{
    struct Row {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts are compared as numbers, so 1.10 is above 1.9 because 10 > 9, where a comparison of
    // text would say the opposite. A missing part, an empty text and a part that is no number all
    // count as 0, and blanks around a number are dropped.
    const Row rows[] = {
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"1.2", "1.2.0", 0},
        {"1.2.x", "1.2.0", 0},
        {" 1. 4 .2", "1.4.2", 0},
        {"2", "1.99.99", 1},
        {"", "0.0", 0},
    };
    for (const Row& row : rows) {
        const int got = compareVersions(QString::fromLatin1(row.a), QString::fromLatin1(row.b));
        EXPECT_EQ((got > 0) - (got < 0), row.expected) << row.a << " vs " << row.b;
    }
    EXPECT_EQ(ReleaseIdentity::parse("1.4.2", "x40").buildNumber, 0);
}

TEST(ReleaseManifest, ReadsItsKeysByTheirTypes)
{
    // The empty version gives way to androidVersion, and the fraction of 41.9 is cut off, not
    // rounded to 42.
    const RemoteVersionInfo info = RemoteVersionInfo::fromJson(object(
        R"({"version":"","androidVersion":"2.0.0","windowsBuildNumber":41.9,"minWindowsBuild":7,
            "windowsInstallerUrl":"https://x/setup.exe","releaseNotes":"Faster","apkUrl":"a","webBuildNumber":3,
            "iosAppStoreId":"id"})"));
    EXPECT_EQ(info.version, "2.0.0");
    EXPECT_EQ(info.windowsBuildNumber, 41);
    EXPECT_EQ(info.minWindowsBuild, 7);
    EXPECT_EQ(info.windowsInstallerUrl, "https://x/setup.exe");
    EXPECT_EQ(info.releaseNotes, "Faster");
    EXPECT_EQ(RemoteVersionInfo::fromJson({}), RemoteVersionInfo{});

    // A key of the wrong type makes the whole manifest unreadable, also one this
    // application does not act on.
    for (const char* bad : {R"({"windowsBuildNumber":"40"})", R"({"version":1})", R"({"minWindowsBuild":null})",
             R"({"androidBuildNumber":"1"})", R"({"iosAppStoreId":5})", R"({"windowsBuildNumber":1e300})"})
        EXPECT_THROW(RemoteVersionInfo::fromJson(object(bad)), Error) << bad;
}

TEST(UpdateConfig, AddressesManifestsAsOneEncodedObjectPath)
{
    UpdateConfig config;
    config.storageBucket = QStringLiteral("releases.example");
    config.downloadHost = QUrl(QStringLiteral("https://storage.example"));
    // The slashes inside the object name are sent as %2F; plain ones would split the name into
    // several path segments.
    EXPECT_EQ(config.versionJsonUrl().toString(QUrl::FullyEncoded),
        "https://storage.example/v0/b/releases.example/o/releases%2Fravelin%2Fversion.json?alt=media");
    EXPECT_EQ(config.testVersionJsonUrl().toString(QUrl::FullyEncoded),
        "https://storage.example/v0/b/releases.example/o/releases%2Fravelin%2Ftest%2Fversion.json?alt=media");
    config.downloadHost = QUrl(QStringLiteral("http://storage.example"));
    EXPECT_EQ(config.versionJsonUrl().scheme(), "https");
}

TEST(UpdateCheckRules, DecideTheStatusTheForcedFlagAndTheTestBuild)
{
    using S = UpdateStatus;
    struct Row {
        const char* name;
        std::optional<RemoteVersionInfo> stable;
        std::optional<RemoteVersionInfo> test;
        bool testBuilds;
        ReleaseIdentity running;
        S status;
        bool forced;
        bool isTestBuild;
        qint64 chosenBuild;
    };
    // The running build counts as a test build when it is above the stable release, as 44 is above
    // 40, or when no stable release was read. In the tie both builds are 40, and the test
    // release's minimum of 99 shows the choice: taking it would force the update from 39, so an
    // unforced result means the stable one won.
    const Row rows[] = {
        {"same release", release("1.4.2", 40), {}, false, {"1.4.2", 40}, S::upToDate, false, false, 40},
        {"lower build", release("1.4.2", 40), {}, false, {"1.4.2", 39}, S::windowsUpdate, false, false, 40},
        {"the version decides first", release("1.4.2", 40), {}, false, {"1.4.1", 99}, S::windowsUpdate, false, false,
            40},
        {"below the minimum", release("1.4.2", 46, 45), {}, false, {"1.4.2", 44}, S::windowsUpdate, true, false, 46},
        {"not newer is never forced", release("1.4.2", 40, 45), {}, false, {"1.4.2", 44}, S::upToDate, false, true,
            40},
        {"a newer test release", release("1.4.2", 40), release("1.4.2", 41), true, {"1.4.2", 40}, S::windowsUpdate,
            false, false, 41},
        {"running the test release", release("1.4.2", 40), release("1.4.2", 41), true, {"1.4.2", 41}, S::upToDate,
            false, true, 41},
        {"a tie goes to the stable release", release("1.4.2", 40, 0), release("1.4.2", 40, 99), true, {"1.4.2", 39},
            S::windowsUpdate, false, false, 40},
        {"an older test release", release("1.5.0", 50), release("1.4.9", 60), true, {"1.4.2", 40}, S::windowsUpdate,
            false, false, 50},
        {"a test release without the opt-in", release("1.4.2", 40), release("1.4.2", 41), false, {"1.4.2", 40},
            S::upToDate, false, false, 40},
        {"only the test manifest read", {}, release("1.4.3", 1), true, {"1.4.2", 40}, S::windowsUpdate, false, true, 1},
    };
    for (const Row& row : rows) {
        const std::optional<CheckFindings> found = evaluateCheck(row.stable, row.test, row.testBuilds, row.running);
        ASSERT_TRUE(found) << row.name;
        EXPECT_EQ(found->status, row.status) << row.name;
        EXPECT_EQ(found->forced, row.forced) << row.name;
        EXPECT_EQ(found->isTestBuild, row.isTestBuild) << row.name;
        EXPECT_EQ(found->latest.windowsBuildNumber, row.chosenBuild) << row.name;
    }
    EXPECT_FALSE(evaluateCheck({}, {}, true, {"1.4.2", 40}));
    // Without the opt-in the test release is left out of account, which leaves nothing to compare
    // with.
    EXPECT_FALSE(evaluateCheck({}, release("9.0", 1), false, {"1.4.2", 40}));
}

} // namespace
