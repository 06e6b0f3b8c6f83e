#pragma once

#include "platform/diagnostic_report.h"
#include "screens/settings/pulled_settings.h"
#include "state/provider_container.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::settings {

class CrashLogDialog;
class SendReportDialog;

// The context pairs a problem report carries: "Shop" (the store id, also when empty),
// "Device id", "Signed in as" (only with a staff user selected) and "Role" (only when
// the account's role is known). A value that cannot be read leaves its pair out.
platform::ReportExtras diagnosticContext(state::ProviderContainer& container, const std::optional<QString>& role);

// The manual sync of the store configuration and the diagnostics of the Account tab:
// upload to and pull from the cloud (each disabled only while it runs, so the two may
// overlap), the sync self-test, the problem report and the crash log.
class CloudConfigTools : public QWidget {
    Q_OBJECT
public:
    // role gives the account's role as the screen read it, none while unknown.
    CloudConfigTools(state::ProviderContainer& container, std::function<std::optional<QString>()> role,
        QWidget* parent = nullptr);

    ui::BusyButton* uploadButton() const { return upload_; }
    ui::BusyButton* pullButton() const { return pull_; }
    QPushButton* testSyncButton() const { return testSync_; }
    QPushButton* reportButton() const { return report_; }
    QPushButton* crashLogButton() const { return crashLog_; }

    // Each opens its dialog and returns it at once.
    CrashLogDialog* showCrashLog();
    SendReportDialog* sendDiagnosticReport();

signals:
    // A pull succeeded: the screen's text fields take these values.
    void pulled(const PulledSettings& settings);

private:
    void uploadConfig();
    void pullConfig();
    void runSyncSelfTest();
    QCoro::Task<> runUpload();
    QCoro::Task<> runPull();
    QCoro::Task<> runSelfTest();
    QCoro::Task<> share(QString note);

    state::ProviderContainer& container_;
    std::function<std::optional<QString>()> role_;
    ui::BusyButton* upload_ = nullptr;
    ui::BusyButton* pull_ = nullptr;
    QPushButton* testSync_ = nullptr;
    QPushButton* report_ = nullptr;
    QPushButton* crashLog_ = nullptr;
};

} // namespace ravelin::settings
