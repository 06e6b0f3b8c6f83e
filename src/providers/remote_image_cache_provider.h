#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class RemoteImageCache;

// The disk cache of pictures fetched from the web (products at the till, the bar and
// the customer display), in the account's cache folder.
extern const state::Provider<std::shared_ptr<RemoteImageCache>> remoteImageCacheProvider;

} // namespace ravelin
