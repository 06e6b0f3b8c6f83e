#pragma once

#include "widgets/code_capture/camera_scanner.h"

#include <QPointer>

class QCamera;
class QMediaCaptureSession;
class QVideoWidget;

namespace ravelin::ui {

class FrameDecoder;

// The system's default camera through Qt Multimedia: its pictures go to a video widget
// (the preview) and, one at a time, to ZXing on the thread pool. A code list equal to
// the one reported last is not reported again until the next start. Without a camera,
// the preview reports the failure "No camera found on this device" and a start fails
// with the same text.
class QtCameraScanner : public CameraScanner {
    Q_OBJECT
public:
    static inline const QString kNoCamera = QStringLiteral("No camera found on this device");

    explicit QtCameraScanner(QObject* parent = nullptr);
    ~QtCameraScanner() override;

    static bool cameraPresent();

    QCoro::Task<> start() override;
    QCoro::Task<> stop() override;
    QCoro::Task<> dispose() override;
    QWidget* preview() override;
    std::optional<QString> previewFailure() const override { return failure_; }

private:
    void fail(const QString& text);
    void report(const Detection& detection);

    QCamera* camera_ = nullptr;
    QMediaCaptureSession* session_ = nullptr;
    FrameDecoder* decoder_ = nullptr;
    QPointer<QVideoWidget> preview_;
    std::optional<QString> failure_;
    std::optional<Detection> lastReported_;
};

} // namespace ravelin::ui
