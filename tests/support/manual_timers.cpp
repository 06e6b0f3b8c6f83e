#include "support/manual_timers.h"

#include <optional>
#include <utility>

namespace ravelin::test {

struct ManualTimers::Slot {
    std::optional<QDateTime> due;
    std::function<void()> fire;
};

namespace {

class ManualTimer final : public platform::OneShotTimer {
public:
    ManualTimer(std::shared_ptr<ManualTimers::Slot> slot, const QDateTime& now) : slot_(std::move(slot)), now_(now) {}

    void start(std::chrono::milliseconds delay, std::function<void()> onFire) override
    {
        slot_->due = now_.addMSecs(delay.count());
        slot_->fire = std::move(onFire);
    }

    void cancel() override
    {
        slot_->due.reset();
        slot_->fire = {};
    }

private:
    std::shared_ptr<ManualTimers::Slot> slot_;
    const QDateTime& now_;
};

} // namespace

platform::OneShotTimerFactory ManualTimers::factory()
{
    return [this] {
        auto slot = std::make_shared<Slot>();
        slots_.push_back(slot);
        return std::make_unique<ManualTimer>(slot, now_);
    };
}

void ManualTimers::advance(std::chrono::milliseconds by)
{
    const QDateTime target = now_.addMSecs(by.count());
    for (;;) {
        std::shared_ptr<Slot> next;
        for (const auto& weak : slots_) {
            const auto slot = weak.lock();
            if (slot && slot->due && *slot->due <= target && (!next || *slot->due < *next->due))
                next = slot;
        }
        if (!next)
            break;
        now_ = *next->due;
        next->due.reset();
        const auto fire = std::exchange(next->fire, {});
        fire();
    }
    now_ = target;
}

int ManualTimers::pending() const
{
    int count = 0;
    for (const auto& weak : slots_) {
        const auto slot = weak.lock();
        count += slot && slot->due ? 1 : 0;
    }
    return count;
}

} // namespace ravelin::test
