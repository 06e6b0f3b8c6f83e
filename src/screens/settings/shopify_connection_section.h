#pragma once

#include "state/provider_container.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace ravelin::ui {
class BusyButton;
class FormField;
} // namespace ravelin::ui

namespace ravelin::settings {

class AuthProgressPanel;
class StatusBanner;

// The connection to the shop's online store: its address, the custom app's sign-in
// (client id and secret kept in the secure store and shared with the shop's other
// devices, the token obtained through the browser) and an access token typed by hand,
// which can be tested before it is saved. Secrets are shown masked; the token only
// ever goes to a shop's own "<name>.myshopify.com" host.
class ShopifyConnectionSection : public QWidget {
    Q_OBJECT
public:
    explicit ShopifyConnectionSection(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::FormField* storeUrl() const { return storeUrl_; }
    ui::FormField* clientId() const { return clientId_; }
    ui::FormField* clientSecret() const { return clientSecret_; }
    ui::FormField* accessToken() const { return accessToken_; }
    QPushButton* connectButton() const { return connect_; }
    QPushButton* manualToggle() const { return manualToggle_; }
    QWidget* manualSection() const { return manual_; }
    ui::BusyButton* testButton() const { return test_; }
    QPushButton* saveButton() const { return save_; }
    AuthProgressPanel* progressPanel() const { return progress_; }
    StatusBanner* statusBanner() const { return banner_; }

private:
    void toggleManual();
    void connectWithOAuth();
    void testConnection();
    void saveManual();
    void setOAuthRunning(bool running);
    void showStatus(const QString& message, bool success);

    QCoro::Task<> loadSavedOAuthCredentials();
    QCoro::Task<> runOAuth(QString storeUrl, QString clientId, QString clientSecret);
    QCoro::Task<> runTest(QString storeUrl, QString token);
    QCoro::Task<> runSave(QString storeUrl, QString token);

    state::ProviderContainer& container_;
    ui::FormField* storeUrl_ = nullptr;
    ui::FormField* clientId_ = nullptr;
    ui::FormField* clientSecret_ = nullptr;
    QPushButton* connect_ = nullptr;
    AuthProgressPanel* progress_ = nullptr;
    StatusBanner* banner_ = nullptr;
    QPushButton* manualToggle_ = nullptr;
    QWidget* manual_ = nullptr;
    ui::FormField* accessToken_ = nullptr;
    ui::BusyButton* test_ = nullptr;
    QPushButton* save_ = nullptr;
};

} // namespace ravelin::settings
