/*
 * Drives the update service against a fake release host, with real preferences in a temporary
 * folder. A test typically publishes manifests, builds a service through the fixture, calls init()
 * with the fixture's configuration and looks at state(); later calls to check() or
 * setTestBuildsEnabled() read the manifests again with that same configuration. Services made in
 * one test share the preferences and the host, which lets a test replay a restart and inspect the
 * requests in order.
 */
#include "update_checker/update_service.h"

#include "state/provider_container.h"
#include "update_checker/test_build_provider.h"
#include "update_checker/update_providers.h"

#include "fakes/fake_release_host.h"
#include "platform/preferences.h"
#include "platform/detached_task.h"
#include "support/test_pki.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace std::chrono_literals;

namespace {

const QString kStableManifest = QStringLiteral("releases/ravelin/version.json");
const QString kTest = QStringLiteral("releases/ravelin/test/version.json");

class UpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here also keeps the test body from running, so host_ and preferences_ are set
        // wherever a test uses them.
        pki_ = test::TestPki::shared();
        if (!pki_)
            GTEST_SKIP() << test::TestPki::skipReason().toStdString();
        host_ = std::make_unique<fakes::FakeReleaseHost>(QStringLiteral("ravelin-releases"), pki_->serverConfiguration());
        preferences_ = std::make_shared<platform::Preferences>(dir_.filePath("prefs.ini"));
    }

    // A manifest that answers must never run into the time-out, however loaded the machine:
    // only a test of the time-out itself asks for a short one.
    std::shared_ptr<UpdateService> service(ReleaseIdentity running = {"1.4.2", 40}, bool trustTestAuthority = true,
                                           std::chrono::milliseconds manifestTimeout = 30'000ms)
    {
        UpdateService::Options options;
        options.preferences = preferences_;
        // Left out, the service has no reason to accept the certificate of the fake host, which is
        // how the test of an untrusted host is set up.
        if (trustTestAuthority)
            options.tls = pki_->clientConfiguration();
        options.runningBuild = [running] { return running; };
        options.manifestTimeout = manifestTimeout;
        return std::make_shared<UpdateService>(std::move(options));
    }

    UpdateConfig config() const
    {
        UpdateConfig c;
        c.storageBucket = host_->bucket();
        c.downloadHost = host_->baseUrl();
        return c;
    }

    static QByteArray manifest(const char* version, int build, int minBuild = 0)
    {
        // Each arg() fills the lowest placeholder left, so the calls must stay in the order
        // version, build, minimum.
        return QStringLiteral(R"({"version":"%1","windowsBuildNumber":%2,"minWindowsBuild":%3,"releaseNotes":"n"})")
            .arg(QLatin1String(version))
            .arg(build)
            .arg(minBuild)
            .toUtf8();
    }

    // Declared first and so destroyed last: the folder stays until the fixture has let go of its
    // preferences.
    QTemporaryDir dir_;
    test::TestPki* pki_ = nullptr;
    std::unique_ptr<fakes::FakeReleaseHost> host_;
    std::shared_ptr<platform::Preferences> preferences_;
};

TEST_F(UpdateServiceTest, ANewerStableReleaseIsAnnouncedFromTheReleaseBucket)
{
    host_->publishJson(kStableManifest, manifest("1.4.2", 41, 41));
    auto updates = service();
    test::await(updates->init(config()));
    EXPECT_EQ(updates->state().status, UpdateStatus::windowsUpdate);
    EXPECT_TRUE(updates->state().forced);
    ASSERT_TRUE(updates->state().latest);
    EXPECT_EQ(updates->state().latest->windowsBuildNumber, 41);
    EXPECT_FALSE(updates->state().canInstall);
    // Without the opt-in only the stable manifest is read.
    EXPECT_EQ(host_->requestedObjects(), QStringList{kStableManifest});
    ASSERT_EQ(host_->received().size(), 1);
    EXPECT_TRUE(host_->received()[0].target.contains("releases%2Fravelin%2Fversion.json?alt=media"));
}

TEST_F(UpdateServiceTest, AManifestThatCannotBeReadChangesNothing)
{
    struct Row {
        const char* name;
        fakes::ScriptedReply reply;
        std::chrono::milliseconds timeout = 30'000ms;
    };
    fakes::ScriptedReply silent;
    silent.silent = true;
    fakes::ScriptedReply oversized = fakes::ScriptedReply::json(200, {});
    oversized.streamedBytes = 8 * 1024 * 1024;
    // The body sent with status 500 and the version beside the wrongly typed key both name 9.0.0,
    // so a reader that overlooked either fault would offer an update and change the state.
    const Row rows[] = {
        {"time-out", silent, 5000ms},
        {"status 500", fakes::ScriptedReply::json(500, manifest("9.0.0", 1))},
        {"not an object", fakes::ScriptedReply::json(200, "[1,2]")},
        {"not JSON", fakes::ScriptedReply::json(200, "<html>")},
        {"a key of the wrong type", fakes::ScriptedReply::json(200, R"({"version":"9.0.0","windowsBuildNumber":"1"})")},
        {"larger than 1 MiB", oversized},
    };
    for (const Row& row : rows) {
        // Each reply is tried twice: on a service that has read nothing, whose state must stay the
        // default one, and on one that already offers build 41, which must go on offering it.
        auto fresh = service({"1.4.2", 40}, true, row.timeout);
        host_->publish(kStableManifest, row.reply);
        test::await(fresh->init(config()));
        EXPECT_EQ(fresh->state(), UpdateState{}) << row.name;

        auto known = service({"1.4.2", 40}, true, row.timeout);
        host_->publishJson(kStableManifest, manifest("1.4.2", 41));
        test::await(known->init(config()));
        const UpdateState before = known->state();
        // If the first read had failed, before would be the default state and the comparison below
        // would show nothing.
        ASSERT_EQ(before.status, UpdateStatus::windowsUpdate);
        host_->publish(kStableManifest, row.reply);
        test::await(known->check());
        EXPECT_EQ(known->state(), before) << row.name;
    }
}

TEST_F(UpdateServiceTest, AHostTheConfigurationDoesNotTrustIsNotRead)
{
    host_->publishJson(kStableManifest, manifest("1.4.2", 41));
    auto updates = service({"1.4.2", 40}, false);
    test::await(updates->init(config()));
    EXPECT_FALSE(updates->state().latest);
}

TEST_F(UpdateServiceTest, ATestReleaseIsTakenOnlyWithTheOptInAndWhenStrictlyNewer)
{
    host_->publishJson(kStableManifest, manifest("1.4.2", 40));
    host_->publishJson(kTest, manifest("1.4.2", 40));
    auto updates = service();
    test::await(updates->init(config()));
    EXPECT_EQ(updates->state().status, UpdateStatus::upToDate);

    // An equal test release: the stable one stays.
    test::await(updates->setTestBuildsEnabled(true));
    // mid(1) drops the read made by init(). The rest shows that opting in starts a check by
    // itself, stable manifest first, then the test one.
    EXPECT_EQ(host_->requestedObjects().mid(1), (QStringList{kStableManifest, kTest}));
    EXPECT_EQ(updates->state().status, UpdateStatus::upToDate);
    EXPECT_EQ(preferences_->getBool(UpdateService::kTestBuildsKey), true);

    host_->publishJson(kTest, manifest("1.4.2", 41));
    test::await(updates->check());
    EXPECT_EQ(updates->state().status, UpdateStatus::windowsUpdate);
    EXPECT_EQ(updates->state().latest->windowsBuildNumber, 41);

    // Opting out checks again at once and goes back to the stable build 40, although 41 was on
    // offer.
    test::await(updates->setTestBuildsEnabled(false));
    EXPECT_EQ(updates->state().status, UpdateStatus::upToDate);
    EXPECT_EQ(updates->state().latest->windowsBuildNumber, 40);

    // The stored choice is read at the next start.
    preferences_->setBool(UpdateService::kTestBuildsKey, true);
    auto restarted = service();
    test::await(restarted->init(config()));
    EXPECT_TRUE(restarted->state().testBuildsEnabled);
    EXPECT_EQ(restarted->state().latest->windowsBuildNumber, 41);
}

TEST_F(UpdateServiceTest, OnlyTheNewestCheckSetsTheValues)
{
    host_->publishJson(kStableManifest, manifest("1.4.2", 40));
    fakes::ScriptedReply slowTest = fakes::ScriptedReply::json(200, manifest("1.4.2", 41));
    slowTest.delayMs = 300;
    host_->publish(kTest, slowTest);
    auto updates = service();
    test::await(updates->init(config()));

    // Opting in starts a check that reads the slow test manifest; opting out before it
    // answers must not leave the test release offered.
    bool optedIn = false;
    // The service and the flag are parameters because a coroutine keeps its parameters in its
    // frame, but not a lambda's captures. The flag is held by reference, so optedIn has to outlive
    // the coroutine.
    auto optIn = [](UpdateService* s, bool& done) -> QCoro::Task<> {
        co_await s->setTestBuildsEnabled(true);
        done = true;
    };
    platform::startDetached(optIn(updates.get(), optedIn), QStringLiteral("test"));
    // The opt-out must come while the slow test manifest is under way; sent earlier, it could
    // overtake the opt-in before its check had begun.
    ASSERT_TRUE(test::processUntil([&] { return host_->requestedObjects().contains(kTest); }));
    test::await(updates->setTestBuildsEnabled(false));
    // Only once the overtaken check has ended is it certain that its late answer of build 41 did
    // not replace the 40.
    ASSERT_TRUE(test::processUntil([&] { return optedIn; }));
    EXPECT_EQ(updates->state().status, UpdateStatus::upToDate);
    EXPECT_EQ(updates->state().latest->windowsBuildNumber, 40);
}

TEST_F(UpdateServiceTest, AnUpdateNeedsReleaseInformationAndAnInstallerAddress)
{
    auto updates = service();
    test::await(updates->performUpdate());
    EXPECT_EQ(updates->state().error, UpdateService::kNoReleaseYet);

    host_->publishJson(kStableManifest, manifest("1.4.2", 41));
    test::await(updates->init(config()));
    // No signature checker here: nothing is downloaded, and no error is made up.
    test::await(updates->performUpdate());
    EXPECT_FALSE(updates->state().error);
    EXPECT_FALSE(updates->state().progress);
    // The single request is the manifest read by init(), so performUpdate() fetched nothing either
    // time.
    EXPECT_EQ(host_->received().size(), 1);
}

TEST_F(UpdateServiceTest, TheContainerFollowsTheServiceItWasHanded)
{
    // Running build 41 is ahead of the stable 40 published first, which turns the badge on; when
    // the stable release reaches 41 it goes off again.
    auto updates = service({"1.4.2", 41});
    state::ProviderContainer container({state::overrideWithValue(updateServiceProvider, updates)});
    bool badge = false;
    auto watch = container.listen(isTestBuildProvider, [&](const auto&, const bool& now) { badge = now; }, true);
    EXPECT_FALSE(badge);

    host_->publishJson(kStableManifest, manifest("1.4.2", 40));
    test::await(updates->init(config()));
    EXPECT_TRUE(badge);
    EXPECT_EQ(container.read(updateStateProvider), updates->state());

    host_->publishJson(kStableManifest, manifest("1.4.2", 41));
    test::await(updates->check());
    EXPECT_FALSE(badge);
}

} // namespace
