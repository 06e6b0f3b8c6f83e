#include "screens/settings/cloud_config_tools.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "providers/accounts/staff_providers.h"
#include "providers/store_cloud_config_notifier.h"
#include "providers/store_id_provider.h"
#include "screens/settings/diagnostics_dialogs.h"
#include "screens/settings/settings_controls.h"
#include "widgets/busy_button.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

// Adds the pair unless reading its value fails; the report goes out without it.
void addPair(platform::ReportExtras& extras, const QString& key, const std::function<std::optional<QString>()>& value)
{
    try {
        if (const std::optional<QString> v = value())
            extras.append({key, *v});
    } catch (...) {
        platform::CrashLog::breadcrumb(
            QStringLiteral("The report goes out without \"%1\": ").arg(key) + errorMessage(std::current_exception()));
    }
}

} // namespace

platform::ReportExtras diagnosticContext(state::ProviderContainer& container, const std::optional<QString>& role)
{
    platform::ReportExtras extras;
    addPair(extras, QStringLiteral("Shop"), [&] { return container.read(storeIdProvider); });
    addPair(extras, QStringLiteral("Device id"), [&] { return container.read(deviceIdProvider); });
    addPair(extras, QStringLiteral("Signed in as"), [&]() -> std::optional<QString> {
        const std::optional<AppUser> user = container.read(currentAppUserProvider);
        return user ? std::optional(user->name) : std::nullopt;
    });
    if (role && !role->isEmpty())
        extras.append({QStringLiteral("Role"), *role});
    return extras;
}

CloudConfigTools::CloudConfigTools(
    state::ProviderContainer& container, std::function<std::optional<QString>()> role, QWidget* parent)
    : QWidget(parent), container_(container), role_(std::move(role))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* syncRow = new QHBoxLayout;
    upload_ = new ui::BusyButton(QStringLiteral("Upload to cloud"), this);
    styleFilled(upload_, QStringLiteral("cloud_upload"));
    pull_ = new ui::BusyButton(QStringLiteral("Pull from cloud"), this);
    styleOutlined(pull_, QStringLiteral("cloud_download"));
    syncRow->addWidget(upload_, 1);
    syncRow->addWidget(pull_, 1);
    column->addLayout(syncRow);
    connect(upload_, &QPushButton::clicked, this, &CloudConfigTools::uploadConfig);
    connect(pull_, &QPushButton::clicked, this, &CloudConfigTools::pullConfig);

    auto* toolRow = new QHBoxLayout;
    testSync_ = textButton(QStringLiteral("Test sync"), QStringLiteral("signal_cellular_alt"), this);
    report_ = tonalButton(QStringLiteral("Report a problem"), QStringLiteral("send"), this);
    crashLog_ = textButton(QStringLiteral("View crash log"), QStringLiteral("bug_report"), this);
    for (QPushButton* button : {testSync_, report_, crashLog_})
        toolRow->addWidget(button);
    toolRow->addStretch(1);
    column->addLayout(toolRow);
    connect(testSync_, &QPushButton::clicked, this, &CloudConfigTools::runSyncSelfTest);
    connect(report_, &QPushButton::clicked, this, &CloudConfigTools::sendDiagnosticReport);
    connect(crashLog_, &QPushButton::clicked, this, &CloudConfigTools::showCrashLog);
}

void CloudConfigTools::uploadConfig()
{
    if (upload_->isBusy())
        return;
    upload_->setBusy(true);
    platform::startDetached(runUpload(), QStringLiteral("upload-config"));
}

QCoro::Task<> CloudConfigTools::runUpload()
{
    QPointer self(this);
    QString failure;
    try {
        co_await container_.read(storeCloudConfigNotifierProvider)->upload();
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    upload_->setBusy(false);
    if (failure.isEmpty())
        ui::showTransientMessage(this, QStringLiteral("Configuration uploaded to cloud"));
    else
        ui::showTransientMessage(this, QStringLiteral("Upload failed: ") + failure, ui::MessageTone::Error);
}

void CloudConfigTools::pullConfig()
{
    if (pull_->isBusy())
        return;
    pull_->setBusy(true);
    platform::startDetached(runPull(), QStringLiteral("pull-config"));
}

QCoro::Task<> CloudConfigTools::runPull()
{
    QPointer self(this);
    state::ProviderContainer& container = container_;
    QString failure;
    PulledSettings settings;
    try {
        co_await container.read(storeCloudConfigNotifierProvider)->pull();
        settings = co_await readPulledSettings(container);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    pull_->setBusy(false);
    if (!failure.isEmpty()) {
        ui::showTransientMessage(this, QStringLiteral("Pull failed: ") + failure, ui::MessageTone::Error);
        co_return;
    }
    emit pulled(settings);
    ui::showTransientMessage(this, QStringLiteral("Configuration pulled from cloud"));
}

void CloudConfigTools::runSyncSelfTest()
{
    platform::startDetached(runSelfTest(), QStringLiteral("sync-self-test"));
}

// A self-test that cannot start (no store id) fails into the crash log, with no dialog.
QCoro::Task<> CloudConfigTools::runSelfTest()
{
    QPointer self(this);
    const QString report = co_await container_.read(storeCloudConfigNotifierProvider)->runSelfTest();
    if (!self)
        co_return;
    auto* dialog = new SyncSelfTestDialog(report, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

CrashLogDialog* CloudConfigTools::showCrashLog()
{
    const std::optional<QString> path = platform::CrashLog::logPath();
    auto* dialog = new CrashLogDialog(crashLogViewText(path, &platform::CrashLog::read), path.has_value(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CrashLogDialog::sendRequested, this, &CloudConfigTools::sendDiagnosticReport);
    dialog->open();
    return dialog;
}

SendReportDialog* CloudConfigTools::sendDiagnosticReport()
{
    auto* dialog = new SendReportDialog(platform::CrashLog::hasContent(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &SendReportDialog::sent, this,
        [this](const QString& note) { platform::startDetached(share(note), QStringLiteral("share-report")); });
    dialog->open();
    return dialog;
}

QCoro::Task<> CloudConfigTools::share(QString note)
{
    QPointer self(this);
    const QRect anchor(window()->geometry().center(), QSize(1, 1));
    QString failure;
    try {
        const platform::ReportExtras context = diagnosticContext(container_, role_ ? role_() : std::nullopt);
        co_await platform::CrashLog::shareReport(context, anchor, note, supportAddress(container_),
            container_.read(desktopLauncherProvider));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (self && !failure.isEmpty())
        ui::showTransientMessage(
            this, QStringLiteral("Could not send the report: ") + failure, ui::MessageTone::Warning);
}

} // namespace ravelin::settings
