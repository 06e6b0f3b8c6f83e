#pragma once

#include "state/provider_container.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace ravelin::ui {
class BusyButton;
class FormField;
} // namespace ravelin::ui

namespace ravelin::settings {

class SwitchRow;

// The tax authority's card: the VAT registration number (saved trimmed, as typed),
// and once the store has settings, the sandbox switch and this device's connection
// status with its button. Signing in to HMRC is not part of this version: "Connect to
// HMRC" says so.
class HmrcSettingsTile : public QWidget {
    Q_OBJECT
public:
    static inline const QString kNotAvailable =
        QStringLiteral("Connecting to HMRC is not available in this version yet.");

    explicit HmrcSettingsTile(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::FormField* vatNumber() const { return vatNumber_; }
    QPushButton* saveButton() const { return save_; }
    SwitchRow* sandbox() const { return sandbox_; }
    QWidget* statusRow() const { return status_; }
    QLabel* statusText() const { return statusText_; }
    ui::BusyButton* connectionButton() const { return connection_; }

private:
    void saveVrn();
    void setSandbox(bool on);
    void showSettings();
    void showStatus();
    void connectOrDisconnect();
    QCoro::Task<> runDisconnect();

    state::ProviderContainer& container_;
    ui::FormField* vatNumber_ = nullptr;
    QPushButton* save_ = nullptr;
    SwitchRow* sandbox_ = nullptr;
    QWidget* status_ = nullptr;
    QLabel* statusIcon_ = nullptr;
    QLabel* statusText_ = nullptr;
    ui::BusyButton* connection_ = nullptr;
    bool connected_ = false;
};

} // namespace ravelin::settings
