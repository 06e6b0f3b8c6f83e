/*
 * Checks the app version section against a fake release host that is reached over TLS with test
 * certificates. SetUp builds the host, the update service, the container and the section in that
 * order, as each needs the one before it. One test publishes manifests and compares the answers to
 * a press of the check button. The other taps the version label until the test build switch
 * appears, then turns it on.
 */
#include "screens/settings/app_version_section.h"
#include "screens/settings/test_build_toggle.h"

#include "fakes/fake_release_host.h"
#include "screens/settings/settings_controls.h"
#include "state/provider_container.h"
#include "support/test_pki.h"
#include "support/wait.h"
#include "update_checker/update_providers.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace std::chrono_literals;

namespace {

const QString kStable = QStringLiteral("releases/ravelin/version.json");

class AppVersionSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without certificates there is no host to talk to. GTEST_SKIP in SetUp also skips the
        // test body, so the tests can use host_ and section_ without checking them for null.
        pki_ = test::TestPki::shared();
        if (!pki_)
            GTEST_SKIP() << test::TestPki::skipReason().toStdString();
        host_ = std::make_unique<fakes::FakeReleaseHost>(QStringLiteral("releases"), pki_->serverConfiguration());
        UpdateService::Options options;
        options.tls = pki_->clientConfiguration();
        // A fixed running build gives the published versions a known meaning: 1.4.2 with build 40
        // is up to date, and 1.5.0 with build 50 is newer.
        options.runningBuild = [] { return ReleaseIdentity{"1.4.2", 40}; };
        options.manifestTimeout = 2s;
        service_ = std::make_shared<UpdateService>(std::move(options));
        container_ = std::make_unique<state::ProviderContainer>(
            std::vector<state::ProviderOverride>{state::overrideWithValue(updateServiceProvider, service_)});
        UpdateConfig config;
        config.storageBucket = host_->bucket();
        config.downloadHost = host_->baseUrl();
        test::await(service_->init(config));
        section_ = new settings::AppVersionSection(*container_, &window_);
        window_.resize(700, 500);
        window_.show();
    }

    // Presses the button and gives the answer's title and texts.
    QStringList check()
    {
        QDialog* answer = nullptr;
        QObject::connect(section_, &settings::AppVersionSection::answered, [&](QDialog* d) { answer = d; });
        QTest::mouseClick(section_->checkButton(), Qt::LeftButton);
        // Looked at before the event loop runs again, while the check is still under way. The
        // button must not accept a second press until the answer is there.
        EXPECT_FALSE(section_->checkButton()->isEnabled());
        EXPECT_EQ(section_->checkButton()->text(), "Checking…");
        // A check that never answers gives an empty list, which fails the caller's comparison
        // instead of using a null dialog.
        if (!test::processUntil([&] { return answer != nullptr; }))
            return {};
        EXPECT_TRUE(section_->checkButton()->isEnabled());
        // The title comes first, followed by the visible labels. A label that repeats the title is
        // left out, so a plain answer gives two texts and one with release notes gives four.
        QStringList texts{answer->windowTitle()};
        for (const QLabel* label : answer->findChildren<QLabel*>()) {
            if (label->isVisibleTo(answer) && label->text() != answer->windowTitle())
                texts << label->text();
        }
        answer->accept();
        return texts;
    }

    test::TestPki* pki_ = nullptr;
    std::unique_ptr<fakes::FakeReleaseHost> host_;
    std::shared_ptr<UpdateService> service_;
    std::unique_ptr<state::ProviderContainer> container_;
    // Declared after container_ and service_, so it is destroyed before them. It owns the section
    // as its child, and the section works on the container.
    QWidget window_;
    settings::AppVersionSection* section_ = nullptr;
};

TEST_F(AppVersionSectionTest, ACheckGivesOneOfThreeAnswers)
{
    // Nothing has been published yet, so the first check finds no manifest.
    EXPECT_EQ(check(),
        (QStringList{settings::AppVersionSection::kCouldNotCheck, settings::AppVersionSection::kUnreachable}));

    host_->publishJson(kStable, R"({"version":"1.4.2","windowsBuildNumber":40})");
    EXPECT_EQ(check(), (QStringList{settings::AppVersionSection::kUpToDate, settings::AppVersionSection::kUpToDateText}));

    const QString noUpdateBar = QStringLiteral(
        "A newer version of Ravelin is available. This computer cannot check an installer's signature, so install it "
        "by hand.");
    // Release notes made of blanks alone count as none, so the "What's new" heading is missing as
    // well.
    host_->publishJson(kStable, R"({"version":"1.5.0","windowsBuildNumber":50,"releaseNotes":"  \n "})");
    EXPECT_EQ(check(), (QStringList{settings::AppVersionSection::kAvailable, noUpdateBar}));

    host_->publishJson(kStable, R"({"version":"1.5.0","windowsBuildNumber":50,"releaseNotes":"<b>Faster</b> till"})");
    // The notes are shown with their tags as written, neither stripped nor escaped.
    EXPECT_EQ(check(),
        (QStringList{settings::AppVersionSection::kAvailable, noUpdateBar, "What's new", "<b>Faster</b> till"}));

    // A failed check after a good one answers from what the service still holds.
    host_->withdraw(kStable);
    EXPECT_EQ(check().value(0), settings::AppVersionSection::kAvailable);
}

TEST_F(AppVersionSectionTest, FiveTapsOnTheVersionRevealTheTestBuildSwitch)
{
    settings::TestBuildToggle* toggle = section_->toggle();
    EXPECT_TRUE(toggle->versionLabel()->text().startsWith("Version "));
    QStringList messages;
    // One tap more than needed shows that the unlocked state stays. Taps 1 and 2 are silent, taps
    // 3 and 4 count down from 2, and tap 5 adds the switch.
    for (int tap = 1; tap <= 6; ++tap) {
        QTest::mouseClick(toggle->versionLabel(), Qt::LeftButton);
        const auto shown = window_.findChildren<QLabel*>("transientMessage");
        messages << (shown.isEmpty() ? QString() : shown.last()->text());
        EXPECT_LE(shown.size(), 1) << "each message replaces the last";
        EXPECT_EQ(toggle->switchRow() != nullptr, tap >= 5) << "tap " << tap;
    }
    EXPECT_EQ(messages, (QStringList{"", "", "2 more taps…", "1 more tap…", "Test builds option unlocked",
                            "Test builds option unlocked"}));

    host_->publishJson(kStable, R"({"version":"1.4.2","windowsBuildNumber":40})");
    QTest::mouseClick(toggle->switchRow()->toggle(), Qt::LeftButton);
    // No manifest is published at the test path. The request alone shows that turning the switch
    // on starts a check there, without a press of the check button.
    EXPECT_TRUE(test::processUntil([&] { return host_->requestedObjects().contains("releases/ravelin/test/version.json"); }));
    EXPECT_TRUE(service_->state().testBuildsEnabled);

    // With test builds on, a new toggle shows the switch from the start.
    settings::TestBuildToggle again(*container_, 5);
    // This toggle was never tapped, so it must have taken its state from the service in the
    // container.
    EXPECT_NE(again.switchRow(), nullptr);
    EXPECT_TRUE(again.switchRow()->isOn());
}

} // namespace
