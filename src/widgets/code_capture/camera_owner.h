#pragma once

#include "platform/one_shot_timer.h"
#include "state/provider.h"
#include "utils/turn_queue.h"
#include "widgets/code_capture/camera_scanner.h"

#include <QMetaObject>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ravelin::ui {

// The one owner of the device's camera. Scanner views in several tabs take it in turn:
// a claim makes the view the holder at once and queues starting the camera; a release
// by the holder gives it up at once and queues stopping it. Every start, stop and
// replacement runs on one queue, strictly one after another in the order asked for;
// each has kOperationLimit to end, else it fails (into lastError for a start) and the
// next runs. Detections go to the holder's handler only. Each hand-over step is traced
// to the debug output as a line starting "[CAM] ".
class CameraOwner : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const Detection&)>;
    using ScannerFactory = std::function<std::shared_ptr<CameraScanner>()>;
    using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    static constexpr std::chrono::milliseconds kOperationLimit{10'000};
    static constexpr int kRearmAttempts = 5;
    static constexpr std::chrono::milliseconds kRearmStep{120};
    static inline const QString kTracePrefix = QStringLiteral("[CAM] ");

    struct Services {
        ScannerFactory makeScanner;
        // The waits between rearm attempts; the event loop's timer when empty.
        Sleep sleep;
        // The time limit of each queued operation; the event loop's timer when empty.
        platform::OneShotTimerFactory timers;
        // Where trace lines go; the debug output when empty.
        std::function<void(const QString&)> trace;
        // Whether the device has a camera; Qt Multimedia's list of cameras when empty.
        std::function<bool()> hasCamera;
    };

    explicit CameraOwner(Services services, QObject* parent = nullptr);
    ~CameraOwner() override;

    // Makes the view the holder with the handler and queues a start; fails with the
    // scanner's error when the camera does not start.
    QCoro::Task<> claim(const QObject* view, Handler handler);
    // Queues stopping the camera when the view holds it then; the holder stays.
    QCoro::Task<> pause(const QObject* view);
    // Queues a stop and a fresh start for the holder, trying up to five times; never
    // fails.
    QCoro::Task<> rearm(const QObject* view);
    // Replaces the scanner with a new one and, for the holder, claims it again; never
    // fails.
    QCoro::Task<> restart(const QObject* view);
    // When the view holds the camera: gives it up at once and queues stopping it.
    QCoro::Task<> release(const QObject* view);

    const std::optional<QString>& lastError() const { return lastError_; }
    int revision() const { return revision_; }
    CameraScanner* controller() const { return controller_.get(); }
    const QObject* holder() const { return holder_; }
    // Whether the device has a camera at all: a screen may leave its camera view out.
    bool hasCamera() const;
    // The waits the views' claim retries use too.
    QCoro::Task<> sleep(std::chrono::milliseconds delay) const;

    // The number a trace line gives the object.
    static QString identityOf(const void* object);

signals:
    // The scanner was replaced, or lastError set or cleared.
    void revisionChanged(int revision);

private:
    using Operation = std::function<QCoro::Task<>()>;
    // Runs the operation after everything queued before it, failing it after the limit;
    // a failure reaches only this caller, never the operations after it.
    QCoro::Task<> serialise(Operation operation);
    QCoro::Task<> runWithinLimit(Operation operation);

    QCoro::Task<> startForClaim();
    QCoro::Task<> rearmFor(const QObject* view);
    QCoro::Task<> replaceScanner();
    QCoro::Task<> stopQuietly(std::shared_ptr<CameraScanner> scanner);

    std::shared_ptr<CameraScanner> makeScanner();
    void subscribe();
    void dispatch(const Detection& detection);
    void setLastError(std::optional<QString> error);
    void bump();
    void trace(const QString& message) const;

    Services services_;
    std::shared_ptr<CameraScanner> controller_;
    QMetaObject::Connection subscription_;
    const QObject* holder_ = nullptr;
    Handler onScan_;
    TurnQueue chain_;
    std::optional<QString> lastError_;
    int revision_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The program's camera owner, on Qt Multimedia's default camera.
extern const state::Provider<std::shared_ptr<CameraOwner>> cameraOwnerProvider;

} // namespace ravelin::ui
