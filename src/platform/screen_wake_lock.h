#pragma once

#include <memory>

namespace ravelin::platform {

// Keeps the display from sleeping while on. The desktop's screensaver inhibit
// service is asked where one runs; elsewhere it does nothing. Never fails: the
// platform is simply asked again at the next change.
class ScreenWakeLock {
public:
    virtual ~ScreenWakeLock() = default;
    virtual void setOn(bool on) = 0;
};

// The session's org.freedesktop.ScreenSaver Inhibit call.
class SessionScreenWakeLock : public ScreenWakeLock {
public:
    SessionScreenWakeLock();
    ~SessionScreenWakeLock() override;
    void setOn(bool on) override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace ravelin::platform
