#pragma once

#include <memory>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class TillIdleController;

// The base of a till screen's state: while the screen exists the till's idle watch
// runs and the display stays awake. Building it arms the container's
// TillIdleController; destroying it disarms the one it armed, which outlives the
// container if need be.
class KeepScreenAwake {
public:
    KeepScreenAwake(const KeepScreenAwake&) = delete;
    KeepScreenAwake& operator=(const KeepScreenAwake&) = delete;

protected:
    explicit KeepScreenAwake(state::ProviderContainer& container);
    ~KeepScreenAwake();

private:
    std::shared_ptr<TillIdleController> idle_;
};

} // namespace ravelin
