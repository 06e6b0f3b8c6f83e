#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin {

// Where large values are let go off the window. The container makes it; its thread ends
// once the container and every holder have let it go, after freeing what still waits.
extern const state::Provider<std::shared_ptr<platform::ValueReleaser>> valueReleaserProvider;

} // namespace ravelin
