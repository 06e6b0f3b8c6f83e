#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace ravelin {
class AlertSoundService;
}

namespace ravelin::ui {

// The camera view that reads codes. It takes codes only while its tab is shown; from
// each detection it takes the first code, trimmed, and drops it when empty or when it
// equals the last accepted code within the repeat window; for each code it accepts it
// notes the code and the time, plays the scan beep, then runs the on-code action.
//
// This build reads no camera: the picture is a plain panel saying so, and detections
// reach the view through `takeDetection`, where a camera will hand them.
class BarcodeScannerView : public QWidget {
    Q_OBJECT
public:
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

    BarcodeScannerView(Options options, std::shared_ptr<AlertSoundService> sounds,
        std::function<QDateTime()> clock, QWidget* parent = nullptr);

    // One detection of the camera: the codes read from one picture.
    void takeDetection(const QStringList& codes);
    // Starts the repeat window again from now.
    void bumpDedupe();
    // Plays the rejected tone, and forgets the code when it is the last accepted one,
    // so that the same label is accepted again at once.
    void rejectScan(const QString& code);

    // The area the camera picture fills; elements drawn over the picture are its
    // children.
    QWidget* picture() const { return picture_; }
    QPushButton* closeButton() const { return close_; }
    const std::optional<QString>& lastAcceptedCode() const { return lastCode_; }

private:
    Options options_;
    std::shared_ptr<AlertSoundService> sounds_;
    std::function<QDateTime()> clock_;
    QWidget* picture_ = nullptr;
    QPushButton* close_ = nullptr;
    std::optional<QString> lastCode_;
    QDateTime lastAccepted_;
};

} // namespace ravelin::ui
