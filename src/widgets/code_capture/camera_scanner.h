#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace ravelin::ui {

// One code read from a camera picture; its text is absent when the code was seen but
// could not be read.
struct DetectedCode {
    std::optional<QString> rawText;

    bool operator==(const DetectedCode&) const = default;
};
// What the camera read from one picture.
using Detection = QList<DetectedCode>;

// A camera that reads codes: made not started, reading every format it knows, and
// never reporting the same codes twice in a row until it is started again. Start, stop
// and dispose fail with ravelin::Error carrying a readable text. A start of a scanner
// that runs succeeds at once; a start waits up to kPreviewWaitMs for its preview to be
// taken and otherwise fails with a text holding "controllerNotAttached". A camera that
// is missing or refused shows in the preview's own failure, not as a failed start.
class CameraScanner : public QObject {
    Q_OBJECT
public:
    static constexpr int kPreviewWaitMs = 500;

    using QObject::QObject;

    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<> dispose() = 0;

    // The live picture, made on the first call and kept by the scanner; a view places
    // it in its own box (taking it from the view that showed it before). Asking for it
    // attaches the preview.
    virtual QWidget* preview() = 0;
    // The preview's failure, none while it shows the camera.
    virtual std::optional<QString> previewFailure() const = 0;

signals:
    void detected(const ravelin::ui::Detection& detection);
    void previewFailed(const QString& text);
};

} // namespace ravelin::ui

Q_DECLARE_METATYPE(ravelin::ui::Detection)
