#pragma once

#include "platform/error.h"

namespace ravelin {

// The store answered a gift-card issue with errors about the card and without one:
// the card may have been created all the same, so the caller must not simply issue
// again but have staff look for it in the store first. Carries the store's messages.
class GiftCardMaybeIssuedException : public Error {
public:
    using Error::Error;
};

} // namespace ravelin
