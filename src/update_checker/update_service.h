#pragma once

#include "update_checker/release_version.h"
#include "update_checker/remote_version_info.h"
#include "update_checker/update_check_rules.h"
#include "update_checker/update_config.h"

#include <QObject>
#include <QSslConfiguration>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ravelin::platform {
class DesktopLauncher;
class InstallerVerifier;
class Preferences;
} // namespace ravelin::platform

namespace ravelin {

// What the update checker knows, as one value the views follow.
struct UpdateState {
    UpdateStatus status = UpdateStatus::upToDate;
    bool forced = false;
    // The installer download's progress, 0.0–1.0; none while no download runs.
    std::optional<double> progress;
    // The last update failure; none when there was none.
    std::optional<QString> error;
    bool testBuildsEnabled = false;
    bool isTestBuild = false;
    // The release the last successful check chose; none until one succeeded.
    std::optional<RemoteVersionInfo> latest;
    // Whether this platform can check an installer's signature, and so download and
    // start one; where it cannot, the update is installed by hand.
    bool canInstall = false;

    bool operator==(const UpdateState&) const = default;
};

// The update checker: reads the release manifests at start, every four hours, when
// the test-build choice changes and on request, and installs a newer release where the
// installer's signature can be checked. Start-up creates the one service of the
// program before the state container exists and hands it to the container.
class UpdateService : public QObject {
    Q_OBJECT
public:
    // The device preference that says whether this device takes test builds.
    static inline const QString kTestBuildsKey = QStringLiteral("quenby_receive_test_builds");
    static inline const QString kNoReleaseYet
        = QStringLiteral("No release information is loaded yet — please try again in a moment.");
    static inline const QString kNoInstallerUrl = QStringLiteral("This release has no Windows installer URL set.");

    struct Options {
        std::shared_ptr<platform::Preferences> preferences;
        std::shared_ptr<platform::DesktopLauncher> launcher;
        // None where the platform cannot check an installer's signature.
        std::shared_ptr<platform::InstallerVerifier> verifier;
        // The TLS configuration of every call (the certificate authorities trusted).
        std::optional<QSslConfiguration> tls;
        std::function<ReleaseIdentity()> runningBuild = &ReleaseIdentity::ofThisBuild;
        // Where installers are downloaded; the system's temporary folder when empty.
        QString downloadFolder;
        std::function<qint64()> epochMs;
        // Ends the program once the installer runs; QCoreApplication::exit(0) when empty.
        std::function<void()> exitApplication;
        std::chrono::milliseconds manifestTimeout{std::chrono::seconds(10)};
        std::chrono::milliseconds checkInterval{std::chrono::seconds(14400)};
        std::chrono::milliseconds installerIdleTimeout{std::chrono::seconds(60)};
        std::chrono::milliseconds installerTotalTimeout{std::chrono::minutes(30)};
        std::chrono::milliseconds exitDelay{std::chrono::seconds(1)};
    };

    // A service that is never started: it keeps its first values and checks nothing.
    explicit UpdateService(QObject* parent = nullptr);
    explicit UpdateService(Options options, QObject* parent = nullptr);
    ~UpdateService() override;

    const UpdateState& state() const { return state_; }

    // Only the first call does anything: loads the test-build choice, checks once and
    // waits for it, then checks every interval.
    QCoro::Task<> init(UpdateConfig config);
    // One check; never fails. Only the newest check begun sets the values, so a check
    // overtaken by a later one (say after the test-build choice changed) is dropped.
    QCoro::Task<> check();
    // Sets the choice at once, stores it (a failure to store is ignored), then checks.
    QCoro::Task<> setTestBuildsEnabled(bool enabled);
    // Downloads, checks and starts the offered installer, then ends the program; a
    // failure goes to `error`. Never fails; a call while a download runs does nothing.
    QCoro::Task<> performUpdate();
    void clearError();

signals:
    void changed();

private:
    QCoro::Task<std::optional<RemoteVersionInfo>> fetchOrNull(QUrl url);
    QCoro::Task<> download();
    void setState(UpdateState next);

    Options options_;
    std::optional<UpdateConfig> config_;
    // The network and its client, shared with each read under way: a read outlives a
    // service that goes meanwhile, and only then sees that it has gone.
    struct Connection;
    std::shared_ptr<Connection> connection_;
    QTimer timer_;
    UpdateState state_;
    quint64 checkGeneration_ = 0;
    bool started_ = false;
    bool downloading_ = false;
};

} // namespace ravelin
