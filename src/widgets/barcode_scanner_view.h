#pragma once

#include "widgets/code_capture/camera_scanner.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace ravelin {
class AlertSoundService;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {

class CameraOwner;
class ClampedLabel;
class ProgressRing;

// The live camera panel that reads codes. While its tab is the shown one it takes the
// camera from the camera owner (retrying while the camera has no preview yet, up to
// six claims, waiting 120 ms more after each); when the tab is left or the view goes it
// gives the camera back. From each detection it takes the first code, trimmed, and
// drops it when empty or when it equals the last accepted code within the repeat
// window (measured on a clock that never steps back); each code it accepts it notes,
// beeps for and hands to the on-code action.
class BarcodeScannerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMostClaims = 6;
    static constexpr int kClaimRetryStepMs = 120;

    struct Options {
        std::function<void(const QString&)> onCode;
        int repeatWindowMs = 800;
        // A centred frame 60 % wide and 35 % high.
        bool aimingFrame = false;
        // Shown in a dark bar across the top; no bar when empty and no close action.
        QString hint;
        // Adds a close button "×" to the top bar.
        std::function<void()> onClose;
        std::optional<int> height;
    };

    struct Services {
        std::shared_ptr<CameraOwner> owner;
        std::shared_ptr<AlertSoundService> sounds;
        // Milliseconds on a clock that never steps back.
        std::function<qint64()> elapsedMs;
    };
    // The program's camera owner, sounds and clock.
    static Services servicesOf(state::ProviderContainer& container);

    BarcodeScannerView(Options options, Services services, QWidget* parent = nullptr);
    ~BarcodeScannerView() override;

    // Starts the repeat window again from now.
    void bumpDedupe();
    // For a code the caller could not use: plays the rejected tone, forgets the code
    // when it is the last accepted one, so the same label is accepted again at once,
    // and, while the view's tab is shown, re-arms the camera.
    QCoro::Task<> rejectScan(QString code);
    // The "Retry", "Restart camera" and refresh buttons: takes the camera when it may
    // and replaces the scanner.
    QCoro::Task<> restartCamera();

    // The area the camera picture fills; elements drawn over the picture are its
    // children.
    QWidget* picture() const { return picture_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* refreshButton() const { return refresh_; }
    const std::optional<QString>& lastAcceptedCode() const { return lastCode_; }
    bool isActive() const { return active_; }
    bool isHolder() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followTab();
    void readFocus();
    QCoro::Task<> acquire();
    void onDetect(const Detection& detection);
    void onLifecycle(Qt::ApplicationState state);
    void redraw();
    void placePreview();

    Options options_;
    Services services_;
    QWidget* picture_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* refresh_ = nullptr;
    ProgressRing* spinner_ = nullptr;
    QWidget* previewFailure_ = nullptr;
    QWidget* startFailure_ = nullptr;
    ClampedLabel* startFailureText_ = nullptr;
    QWidget* frame_ = nullptr;
    QPointer<QWidget> preview_;
    QPointer<CameraScanner> watched_;
    QMetaObject::Connection previewFailed_;
    QPointer<QObject> followedTab_;
    std::optional<QString> lastCode_;
    std::optional<qint64> lastAt_;
    bool active_ = false;
    int retries_ = 0;
    bool acquiring_ = false;
};

} // namespace ravelin::ui
