/*
 * Reads the release manifests, keeps the outcome as one state value and carries an update through
 * to a running installer. init() makes the first check and starts the timer for later ones.
 * performUpdate() decides whether an update may run and reports its failure, while download() does
 * the fetching and launching. The service may be destroyed while a coroutine waits, so after a
 * wait its members are reached only once a QPointer shows it is still there.
 */
#include "update_checker/update_service.h"

#include "platform/crash_log.h"
#include "platform/desktop_launcher.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/http_client.h"
#include "platform/installer_verifier.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "update_checker/installer_download.h"
#include "update_checker/release_manifest_read.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QPointer>

#include <qcoro/qcorotimer.h>

namespace ravelin {

// http is built from network, so network has to be declared first; it is then also destroyed last.
struct UpdateService::Connection {
    explicit Connection(std::optional<QSslConfiguration> tls) : http(network, std::move(tls)) {}

    QNetworkAccessManager network;
    platform::HttpClient http;
};

UpdateService::UpdateService(QObject* parent) : QObject(parent) {}

// connection_ reads options_.tls, which works because options_ is declared, and so initialised,
// before it.
UpdateService::UpdateService(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), connection_(std::make_shared<Connection>(options_.tls))
{
    // download() uses the verifier and the launcher without testing them; it relies on
    // performUpdate() turning back when this flag is false.
    state_.canInstall = options_.verifier != nullptr && options_.launcher != nullptr;
    timer_.setInterval(options_.checkInterval);
    connect(&timer_, &QTimer::timeout, this,
        [this] { platform::startDetached(check(), QStringLiteral("update-check")); });
}

UpdateService::~UpdateService() = default;

void UpdateService::setState(UpdateState next)
{
    // An equal state emits nothing, so a check that finds nothing new does not disturb the
    // listeners.
    if (next == state_)
        return;
    state_ = std::move(next);
    emit changed();
}

void UpdateService::clearError()
{
    UpdateState next = state_;
    next.error.reset();
    setState(std::move(next));
}

QCoro::Task<> UpdateService::init(UpdateConfig config)
{
    // A service built without options has no connection and stays idle. started_ is set before the
    // first wait, so a second call returns even while the first is still checking.
    if (started_ || !connection_)
        co_return;
    started_ = true;
    config_ = std::move(config);
    bool enabled = false;
    try {
        // No preferences, no stored value and a failed read all leave test builds off.
        if (options_.preferences)
            enabled = options_.preferences->getBool(kTestBuildsKey).value_or(false);
    } catch (...) {
        platform::CrashLog::breadcrumb(QStringLiteral("The test-build choice could not be read; test builds are off: ")
            + errorMessage(std::current_exception()));
        enabled = false;
    }
    // The choice must be in the state before check() runs, because check() copies it at its start.
    UpdateState next = state_;
    next.testBuildsEnabled = enabled;
    setState(std::move(next));
    QPointer<UpdateService> self(this);
    co_await check();
    // The timer starts only when the first check is over, so the first interval counts from there.
    if (self)
        timer_.start();
}

QCoro::Task<std::optional<RemoteVersionInfo>> UpdateService::fetchOrNull(QUrl url)
{
    // Taken now because url is moved away before the handler could need it.
    const QString address = url.toString();
    const std::shared_ptr<Connection> connection = connection_;
    try {
        co_return co_await readReleaseManifest(connection->http, std::move(url), options_.manifestTimeout);
    } catch (...) {
        // An unread manifest changes nothing; the reason goes to the crash log.
        platform::CrashLog::breadcrumb(
            QStringLiteral("The release manifest %1 could not be read: %2").arg(address, errorMessage(std::current_exception())));
        co_return std::nullopt;
    }
}

QCoro::Task<> UpdateService::check()
{
    if (!config_)
        co_return;
    // Each check takes the next number and works on copies of the choice and the configuration. If
    // check 1 is still waiting when a changed choice begins check 2, the counter stands at 2, and
    // check 1 finds 1 != 2 and drops its result.
    const quint64 generation = ++checkGeneration_;
    const bool takesTestBuilds = state_.testBuildsEnabled;
    const UpdateConfig config = *config_;
    QPointer<UpdateService> self(this);
    const std::optional<RemoteVersionInfo> stable = co_await fetchOrNull(config.versionJsonUrl());
    std::optional<RemoteVersionInfo> test;
    if (self && takesTestBuilds)
        test = co_await fetchOrNull(config.testVersionJsonUrl());
    // self is tested first, since checkGeneration_ is itself a member of the service.
    if (!self || generation != checkGeneration_)
        co_return;
    // Without findings the state stays as it was, including a release found by an earlier check.
    const std::optional<CheckFindings> findings = evaluateCheck(stable, test, takesTestBuilds, options_.runningBuild());
    if (!findings)
        co_return;
    // Copied after the waits, not before, so that progress or an error set in the meantime is
    // kept.
    UpdateState next = state_;
    next.latest = findings->latest;
    next.status = findings->status;
    next.forced = findings->forced;
    next.isTestBuild = findings->isTestBuild;
    setState(std::move(next));
}

QCoro::Task<> UpdateService::setTestBuildsEnabled(bool enabled)
{
    UpdateState next = state_;
    next.testBuildsEnabled = enabled;
    setState(std::move(next));
    try {
        if (options_.preferences)
            options_.preferences->setBool(kTestBuildsKey, enabled);
    } catch (...) {
        // The choice holds for this run all the same.
        platform::CrashLog::breadcrumb(
            QStringLiteral("The test-build choice could not be kept: ") + errorMessage(std::current_exception()));
    }
    co_await check();
}

QCoro::Task<> UpdateService::performUpdate()
{
    // Stands before clearError(), so a second call leaves the state of the running download alone.
    if (downloading_)
        co_return;
    clearError();
    if (!config_ || !state_.latest) {
        UpdateState next = state_;
        next.error = kNoReleaseYet;
        setState(std::move(next));
        co_return;
    }
    // Nothing to install, or no means to install it: the call ends without a message, with the
    // earlier error already cleared.
    if (state_.status == UpdateStatus::upToDate || !state_.canInstall)
        co_return;
    if (state_.latest->windowsInstallerUrl.isEmpty()) {
        UpdateState next = state_;
        next.error = kNoInstallerUrl;
        setState(std::move(next));
        co_return;
    }
    // No wait lies between the test at the top and this line, so two calls on the service's thread
    // cannot both start a download.
    downloading_ = true;
    QPointer<UpdateService> self(this);
    // Held in the coroutine rather than in the service, which may be gone by the time the failure
    // arrives.
    QString failure;
    try {
        co_await download();
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    downloading_ = false;
    if (failure.isEmpty())
        co_return;
    UpdateState next = state_;
    next.progress.reset();
    next.error = QStringLiteral("Update failed: ") + failure;
    setState(std::move(next));
}

// Needs config_ and state_.latest to hold values, which performUpdate() has made sure of. A
// failure leaves as an exception and becomes the error text there.
QCoro::Task<> UpdateService::download()
{
    UpdateState next = state_;
    next.progress = 0.0;
    setState(std::move(next));

    // The request is filled before the first wait, so a check that replaces state_.latest
    // meanwhile does not change what is being downloaded.
    InstallerRequest request;
    request.url = QUrl(state_.latest->windowsInstallerUrl);
    request.folder = options_.downloadFolder.isEmpty() ? platform::temporaryDir() : options_.downloadFolder;
    request.fileName = config_->installerFileName();
    request.epochMs = options_.epochMs ? options_.epochMs() : QDateTime::currentMSecsSinceEpoch();
    request.signerIdentity = config_->codeSigningIdentity;
    request.release = state_.latest->identity();
    request.running = options_.runningBuild();
    request.idleTimeout = options_.installerIdleTimeout;
    request.totalTimeout = options_.installerTotalTimeout;
    QPointer<UpdateService> self(this);
    // Progress may be reported after the service has gone, hence the guarded pointer. Each report
    // changes a fresh copy of the state, so the results of a check made during the download
    // survive.
    auto onProgress = [self](double fraction) {
        if (!self)
            return;
        UpdateState moved = self->state_;
        moved.progress = fraction;
        self->setState(std::move(moved));
    };
    // Both are held until the installer has come, whether or not the service is still here.
    const std::shared_ptr<Connection> connection = connection_;
    const std::shared_ptr<platform::InstallerVerifier> verifier = options_.verifier;
    const std::unique_ptr<HeldInstaller> installer = co_await fetchVerifiedInstaller(
        connection->http, *verifier, std::move(request), std::move(onProgress));
    // The service may have gone while the installer came: nothing of it is reached then.
    if (!self)
        co_return;
    // The last step before the launch: if it throws, no program is started and performUpdate()
    // shows the reason.
    co_await installer->confirmUnchanged();
    if (!self)
        co_return;
    if (!options_.launcher->startDetached(installer->path(), {}))
        throw Error(QStringLiteral("Could not open the installer (error): the program could not be started. "
                                             "On Android, allow \"Install unknown apps\" for this app and retry."));
    platform::CrashLog::breadcrumb(QStringLiteral("Started the installer %1; the program ends").arg(installer->path()));
    // installer belongs to the coroutine, so it is still held during this delay after the launch.
    co_await QCoro::sleepFor(options_.exitDelay);
    if (!self)
        co_return;
    if (options_.exitApplication)
        options_.exitApplication();
    else
        QCoreApplication::exit(0);
}

} // namespace ravelin
