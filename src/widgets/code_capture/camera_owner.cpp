/*
 * Shares one scanner among several views by queueing the camera work. Public calls wrap that work
 * as an Operation; serialise waits for its turn and runWithinLimit races it against a timer
 * through a LimitedRun. holder_ and onScan_ change at the call, ahead of the queue, so pause and
 * rearm compare holder_ again when their turn comes. Detections reach the holder's handler through
 * dispatch, and revision_ tells listeners that the scanner or lastError changed.
 */
#include "widgets/code_capture/camera_owner.h"

#include "platform/crash_log.h"
#include "platform/error.h"
#include "widgets/code_capture/qt_camera_scanner.h"

#include <QDebug>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <coroutine>
#include <exception>

namespace ravelin::ui {

namespace {

// How one queued operation ended: in its own time, or at the limit.
struct LimitedRun {
    bool ended = false;
    std::exception_ptr failure;
    std::coroutine_handle<> waiter;

    // The operation and the timer both call this, and the first outcome stands. With a limit of 10
    // s, an operation ending at 12 s finds ended set and changes nothing.
    void end(std::exception_ptr outcome)
    {
        if (ended)
            return;
        ended = true;
        failure = std::move(outcome);
        // From the event loop, never inside the call that ended it (a timer's own
        // handler, the operation's last step).
        if (std::coroutine_handle<> next = std::exchange(waiter, {}))
            QTimer::singleShot(0, [next] { next.resume(); });
    }
};

// Awaited by name, holding the run by pointer (the caller keeps it alive).
struct LimitedRunEnd {
    LimitedRun* run;
    // An operation that finished without suspending has ended already, so the caller goes straight
    // on and no waiter is stored.
    bool await_ready() const noexcept { return run->ended; }
    void await_suspend(std::coroutine_handle<> waiting) const noexcept { run->waiter = waiting; }
    void await_resume() const
    {
        if (run->failure)
            std::rethrow_exception(run->failure);
    }
};

// Takes both arguments by value: the coroutine frame then keeps the operation and the run alive
// even when the waiting caller has left at the limit.
QCoro::Task<> driveLimitedRun(std::function<QCoro::Task<>()> operation, std::shared_ptr<LimitedRun> run)
{
    std::exception_ptr failure;
    try {
        co_await operation();
    } catch (...) {
        failure = std::current_exception();
    }
    run->end(failure);
}

QString cameraFailureText(const std::exception_ptr& failure) { return errorMessage(failure); }

} // namespace

CameraOwner::CameraOwner(Services services, QObject* parent) : QObject(parent), services_(std::move(services))
{
    // Filled in once because runWithinLimit calls the factory without testing it; the other
    // services are tested where they are used.
    if (!services_.timers)
        services_.timers = platform::makeEventLoopTimer;
}

// Timer callbacks hold their own share of alive_, so they can still read it after the owner is
// gone and return before touching any member.
CameraOwner::~CameraOwner()
{
    *alive_ = false;
    QObject::disconnect(subscription_);
}

bool CameraOwner::hasCamera() const
{
    return services_.hasCamera ? services_.hasCamera() : QtCameraScanner::cameraPresent();
}

QString CameraOwner::identityOf(const void* object) { return QString::number(reinterpret_cast<quintptr>(object)); }

QCoro::Task<> CameraOwner::sleep(std::chrono::milliseconds delay) const
{
    if (services_.sleep)
        return services_.sleep(delay);
    return QCoro::sleepFor(delay);
}

// The failure is held back until the turn is released; throwing it earlier would leave the queue
// blocked for whatever comes next.
QCoro::Task<> CameraOwner::serialise(Operation operation)
{
    TurnQueue::Awaiter turn = chain_.take();
    co_await turn;
    std::exception_ptr failure;
    try {
        co_await runWithinLimit(std::move(operation));
    } catch (...) {
        failure = std::current_exception();
    }
    chain_.release();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> CameraOwner::runWithinLimit(Operation operation)
{
    auto run = std::make_shared<LimitedRun>();
    std::unique_ptr<platform::OneShotTimer> limit = services_.timers();
    limit->start(kOperationLimit, [this, run, alive = alive_] {
        if (!*alive || run->ended)
            return;
        const QString text = QStringLiteral("The camera did not answer within %1 seconds")
                                 .arg(std::chrono::duration_cast<std::chrono::seconds>(kOperationLimit).count());
        trace(QStringLiteral("TIMED OUT: ") + text);
        platform::CrashLog::breadcrumb(QStringLiteral("CAMERA operation timed out"));
        setLastError(text);
        run->end(std::make_exception_ptr(Error(text)));
    });
    // The task is started and not awaited. The limit therefore ends the waiting, not the
    // operation, which may still go on while the next one runs.
    driveLimitedRun(std::move(operation), run);
    const LimitedRunEnd ending{run.get()};
    co_await ending;
    limit->cancel();
}

QCoro::Task<> CameraOwner::claim(const QObject* view, Handler handler)
{
    // The holder changes before the start is queued. If view A's pause is still waiting when B
    // claims, its turn finds B as holder and leaves the camera running.
    const QObject* previous = holder_;
    holder_ = view;
    onScan_ = std::move(handler);
    if (previous != view)
        trace(QStringLiteral("CLAIM by ") + identityOf(view));
    // The queued lambdas are plain functions that return a member coroutine's task, so their
    // captures are not needed once the call has returned.
    const Operation start = [this] { return startForClaim(); };
    co_await serialise(start);
}

QCoro::Task<> CameraOwner::startForClaim()
{
    // The scanner as it is when the start's turn comes (a restart may have replaced it).
    if (!controller_) {
        controller_ = makeScanner();
        bump();
    }
    // Its own share keeps this scanner alive across the wait, even if controller_ is exchanged
    // meanwhile.
    const std::shared_ptr<CameraScanner> scanner = controller_;
    // The connection tests false until the first subscribe, so repeated claims do not connect
    // twice and deliver a detection twice.
    if (!subscription_)
        subscribe();
    try {
        co_await scanner->start();
    } catch (...) {
        const QString text = cameraFailureText(std::current_exception());
        platform::CrashLog::breadcrumb(QStringLiteral("CAMERA claim failed: ") + text);
        setLastError(text);
        throw;
    }
    setLastError(std::nullopt);
}

QCoro::Task<> CameraOwner::pause(const QObject* view)
{
    const Operation stop = [this, view]() -> QCoro::Task<> {
        // Checked when the turn comes, not when pause was called; a null scanner makes stopQuietly
        // end at once.
        if (holder_ != view)
            return stopQuietly(nullptr);
        trace(QStringLiteral("PAUSE by ") + identityOf(view));
        return stopQuietly(controller_);
    };
    co_await serialise(stop);
}

QCoro::Task<> CameraOwner::release(const QObject* view)
{
    // The null test matters when nobody holds the camera: a null view would otherwise equal the
    // empty holder_.
    if (holder_ != view || !view)
        co_return;
    // Traced before holder_ is cleared, so the line still names the view giving up.
    trace(QStringLiteral("RELEASE by ") + identityOf(view));
    holder_ = nullptr;
    // Detections that arrive before the queued stop has run are now dropped by dispatch.
    onScan_ = nullptr;
    const Operation stop = [this] { return stopQuietly(controller_); };
    co_await serialise(stop);
}

QCoro::Task<> CameraOwner::stopQuietly(std::shared_ptr<CameraScanner> scanner)
{
    if (!scanner)
        co_return;
    try {
        co_await scanner->stop();
    } catch (...) {
        // A stop that fails leaves nothing to mend; the next start tells.
    }
}

QCoro::Task<> CameraOwner::rearm(const QObject* view)
{
    try {
        const Operation again = [this, view] { return rearmFor(view); };
        co_await serialise(again);
    } catch (...) {
        // Only the time limit ends a rearm with a failure, and it is in lastError.
    }
}

QCoro::Task<> CameraOwner::rearmFor(const QObject* view)
{
    std::shared_ptr<CameraScanner> scanner = controller_;
    if (holder_ != view || !scanner)
        co_return;
    // A running scanner's start succeeds at once without doing anything, so it must be stopped
    // first for the start to count as fresh.
    co_await stopQuietly(scanner);
    for (int attempt = 1; attempt <= kRearmAttempts; ++attempt) {
        // The holder may change during the stop or a wait; a view that has lost the camera must
        // not start it again.
        if (holder_ != view)
            co_return;
        try {
            co_await scanner->start();
            setLastError(std::nullopt);
            co_return;
        } catch (...) {
            if (attempt == kRearmAttempts) {
                const QString text = cameraFailureText(std::current_exception());
                trace(QStringLiteral("REARM failed after %1: %2").arg(attempt).arg(text));
                platform::CrashLog::breadcrumb(QStringLiteral("CAMERA rearm failed: ") + text);
                setLastError(text);
                co_return;
            }
        }
        // Stands outside the handler because co_await is not allowed inside a catch. The waits
        // grow by 120 ms: 120, 240, 360 and 480, so 1200 ms in all before the fifth and last
        // attempt.
        co_await sleep(kRearmStep * attempt);
    }
}

QCoro::Task<> CameraOwner::restart(const QObject* view)
{
    if (holder_ != view || !view)
        co_return;
    try {
        const Operation replace = [this] { return replaceScanner(); };
        co_await serialise(replace);
    } catch (...) {
        // A replacement past the time limit shows in lastError.
    }
    // Another view may have claimed, or this one released, while the replacement was queued;
    // claiming now would take the camera back wrongly.
    if (holder_ != view || !onScan_)
        co_return;
    try {
        co_await claim(view, onScan_);
    } catch (...) {
        // A failed start shows in lastError.
    }
}

// The old scanner is disconnected first so it can report nothing more, and the new one is in place
// before bump, so listeners already find it in controller(). Disposal comes last, where a failure
// or delay cannot hold up the swap.
QCoro::Task<> CameraOwner::replaceScanner()
{
    QObject::disconnect(subscription_);
    subscription_ = {};
    std::shared_ptr<CameraScanner> old = std::exchange(controller_, makeScanner());
    subscribe();
    bump();
    if (!old)
        co_return;
    try {
        co_await old->dispose();
    } catch (...) {
        // The old scanner is dropped whatever its disposal says.
    }
}

std::shared_ptr<CameraScanner> CameraOwner::makeScanner()
{
    if (services_.makeScanner)
        return services_.makeScanner();
    return std::make_shared<QtCameraScanner>();
}

// Needs a scanner in controller_; both callers set it beforehand.
void CameraOwner::subscribe()
{
    subscription_ = connect(controller_.get(), &CameraScanner::detected, this, &CameraOwner::dispatch);
}

void CameraOwner::dispatch(const Detection& detection)
{
    if (!onScan_) {
        trace(QStringLiteral("SCAN DROPPED \u2014 no holder"));
        return;
    }
    trace(QStringLiteral("SCAN -> ") + identityOf(holder_));
    // A copy, because the handler may release or claim the camera, which would replace onScan_
    // while it is still running.
    const Handler handler = onScan_;
    handler(detection);
}

void CameraOwner::setLastError(std::optional<QString> error)
{
    // Clearing an error that is not there announces nothing, but setting the same text again still
    // raises the revision.
    if (!error && !lastError_)
        return;
    lastError_ = std::move(error);
    bump();
}

void CameraOwner::bump()
{
    ++revision_;
    emit revisionChanged(revision_);
}

void CameraOwner::trace(const QString& message) const
{
    const QString line = kTracePrefix + message + QStringLiteral(" (holder=")
        + (holder_ ? identityOf(holder_) : QStringLiteral("null")) + QStringLiteral(" ctrl=")
        + (controller_ ? identityOf(controller_.get()) : QStringLiteral("none")) + u')';
    if (services_.trace)
        services_.trace(line);
    else
        qDebug().noquote() << line;
}

const state::Provider<std::shared_ptr<CameraOwner>> cameraOwnerProvider(
    QStringLiteral("cameraOwnerProvider"), [](state::Ref&) { return std::make_shared<CameraOwner>(CameraOwner::Services{}); });

} // namespace ravelin::ui
