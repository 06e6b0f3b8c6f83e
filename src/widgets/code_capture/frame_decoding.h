#pragma once

#include "widgets/code_capture/camera_scanner.h"

#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <functional>

namespace ravelin::ui {

// Every code ZXing reads in the picture, in every format it knows, in the order read.
Detection readCodes(const QImage& picture);

// Decodes camera pictures on a thread pool, one at a time: a picture offered while one
// is being decoded is dropped, so the camera's rate never piles work up and the UI
// thread only hands pictures over. Each decoded picture's codes arrive as `decoded`, on
// the thread that made the decoder; a picture without codes reports nothing.
class FrameDecoder : public QObject {
    Q_OBJECT
public:
    // Turns what the camera hands over into a picture, on the pool's thread.
    using Picture = std::function<QImage()>;

    explicit FrameDecoder(QThreadPool* pool = QThreadPool::globalInstance(), QObject* parent = nullptr);
    ~FrameDecoder() override;

    // False when the picture was dropped because another is being decoded.
    bool offer(Picture picture);
    bool busy() const { return busy_; }
    qint64 dropped() const { return dropped_; }

signals:
    void decoded(const ravelin::ui::Detection& detection);

private:
    QThreadPool* pool_;
    bool busy_ = false;
    qint64 dropped_ = 0;
};

} // namespace ravelin::ui
