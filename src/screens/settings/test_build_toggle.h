#pragma once

#include "update_checker/version_taps.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::settings {

class SwitchRow;

// The version label of the app version section. Taps on it reveal, after
// tapsToUnlock of them, a switch that makes this device take test builds; with test
// builds already on the switch is there from the start.
class TestBuildToggle : public QWidget {
    Q_OBJECT
public:
    static inline const QString kSwitchTitle = QStringLiteral("Receive test builds");
    static inline const QString kSwitchSubtitle = QStringLiteral(
        "Test builds may be unstable. You can turn this off any time and reinstall the current release.");

    TestBuildToggle(state::ProviderContainer& container, int tapsToUnlock, QWidget* parent = nullptr);

    QLabel* versionLabel() const { return label_; }
    // The switch, once unlocked.
    SwitchRow* switchRow() const { return switch_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onVersionTap();
    void reveal();
    void snack(const QString& text);

    state::ProviderContainer& container_;
    TestBuildToggleTaps taps_;
    QLabel* label_;
    SwitchRow* switch_ = nullptr;
    QPointer<QLabel> message_;
};

// "Version <version> (Build <build>)", or "Version" when the version is unknown.
QString versionLabelText(const QString& version, const QString& build);

} // namespace ravelin::settings
