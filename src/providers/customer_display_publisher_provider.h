#pragma once

#include "state/provider.h"

namespace ravelin {

// The till's publisher to its paired customer display. It has no value of its own:
// it runs while something listens to it (the shell, while shown) and stops when the
// last listener leaves.
struct CustomerDisplayPublisher {
    bool operator==(const CustomerDisplayPublisher&) const = default;
};

extern const state::Provider<CustomerDisplayPublisher> customerDisplayPublisherProvider;

} // namespace ravelin
