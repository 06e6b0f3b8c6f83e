#pragma once

#include "platform/error.h"
#include "support/manual_timers.h"
#include "widgets/code_capture/camera_owner.h"
#include "widgets/code_capture/camera_scanner.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>
#include <variant>

namespace ravelin::test {

// A camera scanner the test drives: each start takes the next scripted outcome (a
// success when none is left), every call is noted in order in a shared log, and the
// test hands detections to it as the camera would. Like a real scanner, a start before
// the preview was taken fails with "controllerNotAttached" while requirePreview is set.
class ScriptedCameraScanner : public ui::CameraScanner {
public:
    struct Fail {
        QString text;
    };
    // A start that never ends.
    struct Hang {};
    using Outcome = std::variant<std::monostate, Fail, Hang>;

    struct Script {
        std::deque<Outcome> starts;
        QStringList log;
        bool requirePreview = false;
        int made = 0;
    };

    explicit ScriptedCameraScanner(std::shared_ptr<Script> script) : script_(std::move(script))
    {
        number_ = ++script_->made;
    }
    ~ScriptedCameraScanner() override { delete preview_.data(); }

    QCoro::Task<> start() override
    {
        note(QStringLiteral("start"));
        if (script_->requirePreview && !preview_)
            throw Error(QStringLiteral("controllerNotAttached"));
        Outcome outcome;
        if (!script_->starts.empty()) {
            outcome = script_->starts.front();
            script_->starts.pop_front();
        }
        if (const Fail* fail = std::get_if<Fail>(&outcome))
            throw Error(fail->text);
        if (std::holds_alternative<Hang>(outcome))
            co_await NeverEnds{};
        running_ = true;
    }
    QCoro::Task<> stop() override
    {
        note(QStringLiteral("stop"));
        running_ = false;
        co_return;
    }
    QCoro::Task<> dispose() override
    {
        note(QStringLiteral("dispose"));
        running_ = false;
        co_return;
    }
    QWidget* preview() override
    {
        if (!preview_)
            preview_ = new QWidget;
        return preview_;
    }
    std::optional<QString> previewFailure() const override { return failure_; }

    // What the camera would report for one picture.
    void see(const QStringList& codes)
    {
        ui::Detection detection;
        for (const QString& code : codes)
            detection.append({code});
        emit detected(detection);
    }
    void see(const ui::Detection& detection) { emit detected(detection); }
    void failPreview(const QString& text)
    {
        failure_ = text;
        emit previewFailed(text);
    }

    bool running() const { return running_; }
    int number() const { return number_; }

private:
    struct NeverEnds {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    void note(const QString& call) { script_->log.append(call + QString::number(number_)); }

    std::shared_ptr<Script> script_;
    int number_ = 0;
    bool running_ = false;
    QPointer<QWidget> preview_;
    std::optional<QString> failure_;
};

// A camera owner on scripted scanners: its trace and its waits noted (the waits end at
// once), its operations' time limits on a clock the test moves with `timers`.
struct ScriptedCamera {
    std::shared_ptr<ScriptedCameraScanner::Script> script = std::make_shared<ScriptedCameraScanner::Script>();
    QStringList trace;
    QList<std::chrono::milliseconds> waits;
    QDateTime now = QDateTime::fromMSecsSinceEpoch(0);
    ManualTimers timers{now};
    std::vector<ScriptedCameraScanner*> scanners;
    std::shared_ptr<ui::CameraOwner> owner = std::make_shared<ui::CameraOwner>(ui::CameraOwner::Services{
        .makeScanner =
            [this] {
                auto made = std::make_shared<ScriptedCameraScanner>(script);
                scanners.push_back(made.get());
                return std::shared_ptr<ui::CameraScanner>(made);
            },
        .sleep = [this](std::chrono::milliseconds delay) -> QCoro::Task<> {
            waits.append(delay);
            co_return;
        },
        .timers = timers.factory(),
        .trace = [this](const QString& line) { trace.append(line); },
        .hasCamera = [] { return true; }});

    ScriptedCamera() = default;
    ScriptedCamera(const ScriptedCamera&) = delete;
    ScriptedCamera& operator=(const ScriptedCamera&) = delete;

    // The scanner the owner holds now.
    ScriptedCameraScanner& scanner() const { return *static_cast<ScriptedCameraScanner*>(owner->controller()); }
    qsizetype starts() const { return script->log.filter(QStringLiteral("start")).size(); }
};

} // namespace ravelin::test
