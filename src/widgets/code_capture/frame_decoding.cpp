/*
 * Turns camera pictures into lists of codes; FrameDecoder runs readCodes on the pool and uses
 * busy_, touched only on its own thread, to admit one picture at a time.
 */
#include "widgets/code_capture/frame_decoding.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <ZXing/ReadBarcode.h>

namespace ravelin::ui {

Detection readCodes(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into grey's pixels, so grey must outlive the reading; rows may be
    // padded, hence the explicit bytes per line.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
        int(grey.bytesPerLine()));
    Detection codes;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, ZXing::DecodeHints().setTryHarder(true))) {
        if (result.isValid())
            codes.append({QString::fromStdWString(result.text())});
        else
            codes.append({std::nullopt});
    }
    return codes;
}

FrameDecoder::FrameDecoder(QThreadPool* pool, QObject* parent) : QObject(parent), pool_(pool) {}

FrameDecoder::~FrameDecoder() = default;

bool FrameDecoder::offer(Picture picture)
{
    if (busy_) {
        ++dropped_;
        return false;
    }
    busy_ = true;
    auto* watcher = new QFutureWatcher<Detection>(this);
    // Connected before setFuture, so even a very quick decode is noticed.
    connect(watcher, &QFutureWatcher<Detection>::finished, this, [this, watcher] {
        // Cleared before decoded is emitted, so a slot may offer the next picture straight away.
        busy_ = false;
        const Detection codes = watcher->result();
        watcher->deleteLater();
        if (!codes.isEmpty())
            emit decoded(codes);
    });
    watcher->setFuture(QtConcurrent::run(pool_, [picture = std::move(picture)] { return readCodes(picture()); }));
    return true;
}

} // namespace ravelin::ui
