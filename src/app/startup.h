#pragma once

#include "app/platform_services.h"
#include "platform/deployment_settings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ravelin::platform {
class BoxStore;
class Preferences;
class SecureStore;
class SingleInstance;
} // namespace ravelin::platform

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {
class UpdateService;
}

namespace ravelin::app {

class LocalStoreKeeper;
class MainWindow;
class RavelinApp;

// Crash-log sources of start-up's own steps.
inline constexpr const char* kBoxStoreSource = "box-store";
inline constexpr const char* kBoxOpenSource = "box-open";
inline constexpr const char* kBoxRecoverySource = "box-recovery";
inline constexpr const char* kBoxCheckSource = "box-check";
inline constexpr const char* kMigrationSource = "migration";
inline constexpr const char* kSicCodesSource = "sic-codes-load";
inline constexpr const char* kWindowManagerSource = "window-manager-init";
inline constexpr const char* kSingleInstanceSource = "single-instance";
inline constexpr const char* kDeploymentSource = "deployment-settings";

// What a second start on a profile that is in use says.
inline constexpr const char* kAlreadyRunningMessage = "Ravelin is already running on this computer.";
// How long a refused start's notice stays when the running copy came forward.
inline constexpr int kForwardedNoticeMs = 8000;

// Where start-up finds its files; tests point them at folders of their own.
struct StartupOptions {
    // The application-support folder: one running copy per folder.
    QString profileDir;
    QString documentsDir; // home of the local boxes
    QStringList deploymentCandidates;
    QString sicCodesPath;
    QString preferencesPath;
    // The secure store to use; when empty, the platform's keychain, or the owner-only
    // secrets file where no secret service answers.
    std::shared_ptr<platform::SecureStore> secureStore;
    QString secretsFile;
    EmbeddedPaths embedded;
    // How long after the window is up the embedded store's daily backup is first
    // looked at, so that it does not compete with the start.
    std::chrono::milliseconds firstBackupPause{std::chrono::minutes(1)};
    // Where the crash log is kept; empty: the application-support folder.
    QString crashLogDir;
    // The service name of the platform keychain's entries.
    QString keychainService = QStringLiteral("Ravelin");
    // Whether this start checks, sets aside and backs up the embedded store: the plain
    // profile does, a device profile sharing it does not.
    bool keepsEmbeddedStore = true;

    // The plain profile, or with a device profile its own folder
    // "profiles/<name>" in the application-support folder for everything but the
    // embedded store and file storage, which stay the plain profile's.
    static StartupOptions forThisUser(const std::optional<QString>& deviceProfile = std::nullopt);
};

// Hooks of later steps that start-up runs in their place in the sequence.
struct StartupHooks {
    // Creates and starts the program's update service, before the container exists;
    // start-up hands the same service to the container.
    std::function<std::shared_ptr<UpdateService>(
        const platform::DeploymentSettings&, std::shared_ptr<platform::Preferences>)>
        startUpdateChecker;

    // The program's own hooks.
    static StartupHooks forThisProgram();
};

// The program's start-up sequence, run once before the first frame. A start on a
// profile that another copy holds ends before it touches any of the profile's files.
// Every step after the crash log is isolated: a failing step is logged and the next
// one runs.
class Startup : public QObject {
    Q_OBJECT
public:
    Startup(StartupOptions options, StartupHooks hooks = {}, QObject* parent = nullptr);
    ~Startup() override;

    QCoro::Task<> run();

    MainWindow* window() const;
    RavelinApp* root() const;
    state::ProviderContainer* container() const { return container_.get(); }
    platform::BoxStore& boxes() { return *boxes_; }
    // The embedded store's keeper; none on the cloud back-end.
    LocalStoreKeeper* storeKeeper() const;
    const platform::DeploymentSettings& deployment() const { return deployment_; }

signals:
    // The main window painted its first frame.
    void firstFrameShown();
    // Another copy holds this profile: this start ends (once the user has read the
    // notice, when that copy did not answer).
    void refused();

private:
    void refuse(bool forwarded);
    void comeForward();
    void initCloud();
    QCoro::Task<> openBoxes();
    // Checks every page of the boxes opened without that check, one after another on
    // a worker thread.
    static QCoro::Task<> checkLargeBoxes(QPointer<Startup> self);
    void prepareWindow();
    void createContainer();
    void startRoot();

    StartupOptions options_;
    StartupHooks hooks_;
    platform::SingleInstance* instance_;
    platform::DeploymentSettings deployment_;
    // Why the deployment settings file was not used; empty when it was.
    QString deploymentProblem_;
    std::unique_ptr<platform::BoxStore> boxes_;
    std::shared_ptr<platform::Preferences> preferences_;
    std::shared_ptr<UpdateService> updateService_;
    std::unique_ptr<state::ProviderContainer> container_;
    QPointer<MainWindow> window_;
    QPointer<RavelinApp> root_;
    QPointer<LocalStoreKeeper> storeKeeper_;
};

// Opens one box; a damaged box is set aside and opened empty (a large box has its
// pages checked after the first frame, and is set aside the same way then). Never fails: each
// failure is written to the crash log, so one bad box never stops the ones after it.
QCoro::Task<> openBoxResilient(platform::BoxStore& store, QString name);

} // namespace ravelin::app
