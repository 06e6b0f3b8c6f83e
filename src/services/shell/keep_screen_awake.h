#pragma once

#include <memory>

namespace ravelin {

class TillIdleController;

// The base of a till screen's state: while the screen exists the till's idle watch
// runs and the display stays awake. Building it arms the given TillIdleController
// (the container's tillIdleProvider); destroying it disarms it, and keeps it alive
// until then, past the container if need be.
class KeepScreenAwake {
public:
    KeepScreenAwake(const KeepScreenAwake&) = delete;
    KeepScreenAwake& operator=(const KeepScreenAwake&) = delete;

protected:
    explicit KeepScreenAwake(std::shared_ptr<TillIdleController> idle);
    ~KeepScreenAwake();

private:
    std::shared_ptr<TillIdleController> idle_;
};

} // namespace ravelin
