/*
 * Drives a Qt camera whose frames go both to a video widget and to the decoder. preview() creates
 * the widget and hooks its sink to FrameDecoder, so without a preview nothing is decoded, and
 * start waits for one. Decoded codes come back through report, which drops repeats before emitting
 * detected.
 */
#include "widgets/code_capture/qt_camera_scanner.h"

#include "platform/error.h"
#include "widgets/code_capture/frame_decoding.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <qcoro/qcorosignal.h>

#include <chrono>

namespace ravelin::ui {

QtCameraScanner::QtCameraScanner(QObject* parent) : CameraScanner(parent)
{
    decoder_ = new FrameDecoder(QThreadPool::globalInstance(), this);
    connect(decoder_, &FrameDecoder::decoded, this, &QtCameraScanner::report);
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    // The first camera facing backwards wins; without one the default input stays.
    for (const QCameraDevice& each : QMediaDevices::videoInputs()) {
        if (each.position() == QCameraDevice::BackFace) {
            device = each;
            break;
        }
    }
    if (device.isNull()) {
        // Stored without a signal, since nobody can be connected during construction; camera_ and
        // session_ stay null, which the other methods test for.
        failure_ = kNoCamera;
        return;
    }
    camera_ = new QCamera(device, this);
    session_ = new QMediaCaptureSession(this);
    session_->setCamera(camera_);
    connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        if (error != QCamera::NoError)
            fail(text.isEmpty() ? QStringLiteral("The camera stopped working") : text);
    });
}

bool QtCameraScanner::cameraPresent() { return !QMediaDevices::videoInputs().isEmpty(); }

QtCameraScanner::~QtCameraScanner() { delete preview_.data(); }

QCoro::Task<> QtCameraScanner::start()
{
    if (!camera_)
        throw Error(kNoCamera);
    if (camera_->isActive())
        co_return;
    // A view takes the preview as it becomes the holder; give it a moment.
    constexpr int kLooks = 10;
    // Ten looks 50 ms apart make up the 500 ms. The event loop runs between them, which gives a
    // view the chance to call preview().
    for (int look = 0; !preview_ && look < kLooks; ++look) {
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(kPreviewWaitMs / kLooks);
        co_await qCoro(&wait, &QTimer::timeout);
    }
    if (!preview_)
        throw Error(QStringLiteral("controllerNotAttached: the camera has no preview to show it in"));
    // Forgets the last report so that a label still in front of the camera is reported again after
    // a stop and start.
    lastReported_.reset();
    camera_->start();
}

QCoro::Task<> QtCameraScanner::stop()
{
    if (camera_)
        camera_->stop();
    co_return;
}

QCoro::Task<> QtCameraScanner::dispose()
{
    if (camera_)
        camera_->stop();
    delete preview_.data();
    co_return;
}

QWidget* QtCameraScanner::preview()
{
    if (preview_)
        return preview_;
    preview_ = new QVideoWidget;
    preview_->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    if (session_) {
        session_->setVideoOutput(preview_.data());
        connect(preview_->videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            // The frame is captured by value, and its conversion to an image runs on the pool's
            // thread rather than here.
            decoder_->offer([frame] { return frame.toImage(); });
        });
    }
    return preview_;
}

void QtCameraScanner::fail(const QString& text)
{
    failure_ = text;
    emit previewFailed(text);
}

void QtCameraScanner::report(const Detection& detection)
{
    // Compares whole lists, order included: A, A, B, A is reported as A, B, A. Pictures without
    // codes never get here, so a label taken away and shown again still counts as a repeat.
    if (lastReported_ == detection)
        return;
    lastReported_ = detection;
    emit detected(detection);
}

} // namespace ravelin::ui
