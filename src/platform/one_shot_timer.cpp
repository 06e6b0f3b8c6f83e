#include "platform/one_shot_timer.h"

#include <QTimer>

#include <utility>

namespace ravelin::platform {

namespace {

class EventLoopTimer final : public OneShotTimer {
public:
    EventLoopTimer()
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The callback may start the timer again, which replaces it.
            if (auto fire = std::exchange(onFire_, {}))
                fire();
        });
    }

    void start(std::chrono::milliseconds delay, std::function<void()> onFire) override
    {
        onFire_ = std::move(onFire);
        timer_.start(delay);
    }

    void cancel() override
    {
        timer_.stop();
        onFire_ = {};
    }

private:
    QTimer timer_;
    std::function<void()> onFire_;
};

} // namespace

std::unique_ptr<OneShotTimer> makeEventLoopTimer() { return std::make_unique<EventLoopTimer>(); }

} // namespace ravelin::platform
