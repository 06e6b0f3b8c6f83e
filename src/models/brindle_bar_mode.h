#pragma once

namespace ravelin {

// The catalogue's bar filter, stored by index.
enum class BrindleBarMode { nonBrindleBar = 0, brindleBarOnly = 1, all = 2 };

} // namespace ravelin
