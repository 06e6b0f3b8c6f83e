#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

namespace ravelin::ui {

// Every QR code found in the picture, each once, in the order they were read.
QStringList readQrCodes(const QImage& picture);

// Pictures of a camera, one after another, while started.
class QrFrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool hasCamera() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

signals:
    void frameArrived(const QImage& picture);
};

// The system's default camera through Qt Multimedia; without one hasCamera() is false
// and nothing arrives.
class CameraFrameSource : public QrFrameSource {
    Q_OBJECT
public:
    explicit CameraFrameSource(QObject* parent = nullptr);
    ~CameraFrameSource() override;

    bool hasCamera() const override { return camera_ != nullptr; }
    void start() override;
    void stop() override;

private:
    QCamera* camera_ = nullptr;
    QMediaCaptureSession* session_ = nullptr;
    QVideoSink* sink_ = nullptr;
};

} // namespace ravelin::ui
