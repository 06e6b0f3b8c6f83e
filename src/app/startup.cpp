#include "app/startup.h"

#include "app/error_handlers.h"
#include "app/local_store_keeper.h"
#include "app/main_window.h"
#include "app/platform_services.h"
#include "app/ravelin_app.h"
#include "app/update_checker_start.h"
#include "app/window_geometry_keeper.h"
#include "registry/application_areas.h"
#include <build_info.h>
#include "platform/background.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/crash_log_file.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/fallback_secure_store.h"
#include "platform/file_secure_store.h"
#include "platform/keychain_secure_store.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "platform/single_instance.h"
#include "providers/area_registry.h"
#include "providers/platform_providers.h"
#include "services/suppliers/local_records_migration.h"
#include "state/provider_container.h"
#include "update_checker/update_providers.h"
#include "utils/suppliers/sic_codes.h"
#include "widgets/modal_chrome.h"
#include "widgets/notice_dialog.h"
#include "widgets/transient_message.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace ravelin::app {

using platform::CrashLog;

namespace {

QString label(const char* source, const QString& name = {})
{
    return name.isEmpty() ? QString::fromLatin1(source) : QString::fromLatin1(source) + u':' + name;
}

QString currentError() { return errorMessage(std::current_exception()); }

} // namespace

StartupOptions StartupOptions::forThisUser(const std::optional<QString>& deviceProfile)
{
    StartupOptions options;
    options.profileDir = platform::applicationSupportDir();
    options.documentsDir = platform::documentsDir();
    options.deploymentCandidates = platform::DeploymentSettings::defaultLocations();
    options.sicCodesPath = SicCodes::resourcePath;
    options.preferencesPath = platform::Preferences::defaultFilePath();
    options.secretsFile = platform::FileSecureStore::defaultFilePath();
    options.embedded = EmbeddedPaths::forThisUser();
    if (deviceProfile && !options.profileDir.isEmpty()) {
        const QString own = QDir(options.profileDir).filePath(QStringLiteral("profiles/") + *deviceProfile);
        // The profile's folder is this account's alone, as the support folder is.
        QDir().mkpath(own);
        QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        options.profileDir = own;
        options.documentsDir = own;
        options.preferencesPath = QDir(own).filePath(QStringLiteral("preferences.ini"));
        options.secretsFile = QDir(own).filePath(QStringLiteral("secrets.json"));
        options.crashLogDir = own;
        options.keychainService = QStringLiteral("Ravelin (%1)").arg(*deviceProfile);
        options.keepsEmbeddedStore = false;
    }
    return options;
}

StartupHooks StartupHooks::forThisProgram()
{
    StartupHooks hooks;
    hooks.startUpdateChecker = &app::startUpdateChecker;
    return hooks;
}

Startup::Startup(StartupOptions options, StartupHooks hooks, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      hooks_(std::move(hooks)),
      instance_(new platform::SingleInstance(options_.profileDir, this)),
      boxes_(std::make_unique<platform::BoxStore>())
{
    // Every dialog from the first on is framed and dims the window it was opened over.
    new ui::ModalChrome(this);
    connect(instance_, &platform::SingleInstance::activationRequested, this, &Startup::comeForward);
}

Startup::~Startup()
{
    delete root_.data();
    delete window_.data();
    container_.reset();
}

MainWindow* Startup::window() const { return window_.data(); }
RavelinApp* Startup::root() const { return root_.data(); }
LocalStoreKeeper* Startup::storeKeeper() const { return storeKeeper_.data(); }

namespace {

// What a damaged box's set-aside leaves in the crash log, at open or later: a
// breadcrumb naming where the file went.
void loggedSetAside(const QString& name, const QString& movedTo)
{
    if (!movedTo.isEmpty())
        CrashLog::breadcrumb(QStringLiteral("The box %1 was damaged; its file was set aside as %2").arg(name, movedTo));
}

} // namespace

QCoro::Task<> openBoxResilient(platform::BoxStore& store, QString name)
{
    try {
        co_await store.open(name);
        co_return;
    } catch (const platform::BoxOpenError& e) {
        CrashLog::record(e.message(), QString(), label(kBoxOpenSource, name));
        // A box held by another program is left alone, never set aside.
        if (e.kind() == platform::BoxOpenError::Kind::Busy)
            co_return;
    } catch (...) {
        CrashLog::record(currentError(), QString(), label(kBoxOpenSource, name));
    }
    try {
        loggedSetAside(name, co_await store.recover(name));
    } catch (...) {
        CrashLog::record(currentError(), QString(), label(kBoxRecoverySource, name));
    }
}

QCoro::Task<> Startup::checkLargeBoxes(QPointer<Startup> self)
{
    const QStringList names = self->boxes_->takePagesUnchecked();
    for (const QString& name : names) {
        auto check = [path = self->boxes_->filePath(name), name] { platform::checkBoxPages(path, name); };
        std::optional<platform::BoxOpenError> failure;
        try {
            co_await platform::runInBackground(std::move(check));
        } catch (const platform::BoxOpenError& e) {
            failure = e;
        }
        if (!self)
            co_return;
        if (!failure)
            continue;
        CrashLog::record(failure->message(), QString(), label(kBoxOpenSource, name));
        // A box that could not be checked is not known to be damaged: left alone.
        if (failure->kind() != platform::BoxOpenError::Kind::Damaged)
            continue;
        try {
            loggedSetAside(name, co_await self->boxes_->setAside(name));
        } catch (...) {
            CrashLog::record(currentError(), QString(), label(kBoxRecoverySource, name));
        }
        if (!self)
            co_return;
    }
}

QCoro::Task<> Startup::run()
{
    // First of all: a second copy must not touch the profile's files, the crash log
    // included.
    QString lockProblem;
    try {
        const platform::SingleInstance::Claim claim = co_await instance_->claim();
        if (claim != platform::SingleInstance::Claim::Held) {
            refuse(claim == platform::SingleInstance::Claim::Forwarded);
            co_return;
        }
    } catch (...) {
        lockProblem = currentError();
    }

    if (options_.crashLogDir.isEmpty())
        CrashLog::init();
    else
        platform::initCrashLogIn(options_.crashLogDir);
    installToolkitMessageHandler();
    installTerminateHandler();
    if (!lockProblem.isEmpty())
        CrashLog::record(lockProblem, QString(), label(kSingleInstanceSource));

    initCloud();
    preferences_ = std::make_shared<platform::Preferences>(options_.preferencesPath);
    if (hooks_.startUpdateChecker)
        updateService_ = hooks_.startUpdateChecker(deployment_, preferences_);

    // The embedded store is checked on a worker thread while the boxes open, and
    // settled before anything opens it.
    if (deployment_.isEmbedded() && options_.keepsEmbeddedStore && !options_.embedded.documentStoreFile.isEmpty()) {
        storeKeeper_ = new LocalStoreKeeper(options_.embedded.documentStoreFile, this);
        storeKeeper_->startCheck();
    }
    co_await openBoxes();
    if (storeKeeper_)
        co_await storeKeeper_->settle();

    createContainer();
    try {
        LocalRecordsMigration migration(*boxes_, *preferences_, container_->read(documentStoreProvider));
        co_await migration.runIfNeeded();
    } catch (...) {
        CrashLog::record(currentError(), QString(), label(kMigrationSource));
    }

    try {
        SicCodes::ensureLoaded(options_.sicCodesPath);
    } catch (...) {
        CrashLog::record(currentError(), QString(), label(kSicCodesSource));
    }

    try {
        prepareWindow();
    } catch (...) {
        CrashLog::record(currentError(), QString(), label(kWindowManagerSource));
    }

    startRoot();
    // The pages of the large boxes are read through once the window is up, on a
    // worker thread; a damaged one is set aside then as it would have been at open.
    connect(
        this, &Startup::firstFrameShown, this,
        [this] { platform::startDetached(checkLargeBoxes(QPointer<Startup>(this)), QString::fromLatin1(kBoxCheckSource)); },
        Qt::SingleShotConnection);
    if (storeKeeper_) {
        if (!storeKeeper_->notice().isEmpty())
            ui::showNotice(window_, LocalStoreKeeper::kNoticeTitle, storeKeeper_->notice());
        storeKeeper_->startBackups(options_.firstBackupPause);
    }
    if (!deploymentProblem_.isEmpty())
        ui::showNotice(window_, QStringLiteral("Deployment settings"),
            deploymentProblem_
                + QStringLiteral("\n\nRavelin is running on this computer's own store until the file is corrected: "
                                 "nothing entered now reaches the shop's other devices."));
}

void Startup::refuse(bool forwarded)
{
    std::fputs(kAlreadyRunningMessage, stderr);
    std::fputs("\n", stderr);
    // Started from a desktop icon, a start that only printed would seem to do nothing,
    // and a window manager may keep the running copy from coming forward: this start
    // says so in a window of its own and ends once it has been read. When the running
    // copy answered, it is on the way to the front, so the notice also goes by itself.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QMessageBox* notice
        = ui::showNotice(nullptr, QString::fromLatin1(build::kAppName), QString::fromLatin1(kAlreadyRunningMessage));
    connect(notice, &QDialog::finished, this, &Startup::refused);
    if (forwarded)
        QTimer::singleShot(kForwardedNoticeMs, notice, &QDialog::accept);
}

void Startup::comeForward()
{
    // A request before the window exists needs nothing: the window is about to show.
    if (!window_)
        return;
    window_->bringForward();
    // A window manager that keeps windows from taking the focus still marks one that
    // asks for attention.
    QApplication::alert(window_);
    ui::showTransientMessage(window_, QString::fromLatin1(kAlreadyRunningMessage));
}

void Startup::initCloud()
{
    // Embedded mode has nothing to initialise; a cloud deployment's services are
    // created from these settings. A file that cannot be used is logged and shown over
    // the first page, and the program runs embedded.
    try {
        deployment_ = platform::DeploymentSettings::load(options_.deploymentCandidates);
    } catch (...) {
        deploymentProblem_ = currentError();
        qWarning().noquote() << QStringLiteral("Firebase init failed: ") + deploymentProblem_;
        CrashLog::record(deploymentProblem_, QString(), label(kDeploymentSource));
    }
}

QCoro::Task<> Startup::openBoxes()
{
    try {
        boxes_->init(options_.documentsDir);
    } catch (...) {
        CrashLog::record(currentError(), QString(), label(kBoxStoreSource));
    }
    for (const QStringView name : platform::kStartupBoxes)
        co_await openBoxResilient(*boxes_, name.toString());
}

void Startup::prepareWindow()
{
    window_ = new MainWindow();
    connect(window_, &MainWindow::firstFrameShown, this, &Startup::firstFrameShown);
}

void Startup::createContainer()
{
    std::shared_ptr<platform::SecureStore> secureStore = options_.secureStore;
    if (!secureStore)
        secureStore = std::make_shared<platform::FallbackSecureStore>(std::make_shared<platform::KeychainSecureStore>(std::chrono::seconds(20), options_.keychainService),
            std::make_shared<platform::FileSecureStore>(options_.secretsFile));
    std::vector<state::ProviderOverride> overrides
        = platformOverrides({deployment_, boxes_.get(), preferences_, secureStore, options_.embedded});
    if (updateService_)
        overrides.push_back(state::overrideWithValue(updateServiceProvider, updateService_));
    overrides.push_back(state::overrideWithValue(areaRegistryProvider, applicationAreas()));
    container_ = std::make_unique<state::ProviderContainer>(std::move(overrides));
}

void Startup::startRoot()
{

    if (!window_)
        prepareWindow();
    root_ = new RavelinApp(*container_, *window_, this);
    (new WindowGeometryKeeper(*window_, preferences_, window_))->show();
}

} // namespace ravelin::app
