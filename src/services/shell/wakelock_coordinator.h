#pragma once

#include <QSet>
#include <QString>

#include <memory>

namespace ravelin::platform {
class ScreenWakeLock;
}

namespace ravelin {

// Keeps the display awake while any feature holds a reason ("till_idle",
// "stripe_reader", "customer_display"). Features never switch the platform's wake
// lock themselves. One per application, held by the state container.
class WakelockCoordinator {
public:
    explicit WakelockCoordinator(std::shared_ptr<platform::ScreenWakeLock> lock) : lock_(std::move(lock)) {}

    void acquire(const QString& reason);
    void release(const QString& reason);
    void set(const QString& reason, bool wanted) { wanted ? acquire(reason) : release(reason); }
    bool isHeld(const QString& reason) const { return reasons_.contains(reason); }
    bool isAwake() const { return !reasons_.isEmpty(); }

private:
    std::shared_ptr<platform::ScreenWakeLock> lock_;
    QSet<QString> reasons_;
};

} // namespace ravelin
