#pragma once

namespace ravelin::app {

// Crash-log sources of the process-wide handlers.
inline constexpr const char* kZoneSource = "zone";
inline constexpr const char* kToolkitSource = "qt";

// Records Qt's critical and fatal messages in the crash log, then hands every
// message to the handler that was installed before. Installs once per process.
void installToolkitMessageHandler();

// Records an error that nothing caught, then ends the process: nothing can carry on
// past std::terminate.
void installTerminateHandler();

} // namespace ravelin::app
