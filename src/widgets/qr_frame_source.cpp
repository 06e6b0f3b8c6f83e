/*
 * Decodes QR codes from still pictures and delivers a camera's video frames as pictures. The two
 * halves do not call each other: each new frame is emitted as an image, and decoding it is left to
 * whoever receives it.
 */
#include "widgets/qr_frame_source.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <ZXing/ReadBarcode.h>

namespace ravelin::ui {

QStringList readQrCodes(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows grey's pixels, so grey has to outlive the read. The stride is passed
    // because QImage pads rows to four bytes: 101 pixels take 104.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
        int(grey.bytesPerLine()));
    QStringList codes;
    for (const ZXing::Result& result :
        ZXing::ReadBarcodes(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode))) {
        const QString text = QString::fromStdWString(result.text());
        if (result.isValid() && !codes.contains(text))
            codes.append(text);
    }
    return codes;
}

CameraFrameSource::CameraFrameSource(QObject* parent) : QrFrameSource(parent)
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    // With no camera all three pointers stay null, which hasCamera(), start() and stop() rely on.
    if (device.isNull())
        return;
    camera_ = new QCamera(device, this);
    session_ = new QMediaCaptureSession(this);
    sink_ = new QVideoSink(this);
    session_->setCamera(camera_);
    session_->setVideoSink(sink_);
    connect(sink_, &QVideoSink::videoFrameChanged, this,
        [this](const QVideoFrame& frame) { emit frameArrived(frame.toImage()); });
}

CameraFrameSource::~CameraFrameSource() { stop(); }

void CameraFrameSource::start()
{
    if (camera_)
        camera_->start();
}

void CameraFrameSource::stop()
{
    if (camera_)
        camera_->stop();
}

} // namespace ravelin::ui
