/*
 * Builds the picture cache on an images folder under the platform's cache folder, or on an empty
 * path when no such folder is known.
 */
#include "providers/remote_image_cache_provider.h"

#include "platform/paths.h"
#include "services/remote_image_cache.h"

namespace ravelin {

const state::Provider<std::shared_ptr<RemoteImageCache>> remoteImageCacheProvider(
    QStringLiteral("remoteImageCacheProvider"), [](state::Ref&) {
        const QString root = platform::cacheDir();
        return std::make_shared<RemoteImageCache>(root.isEmpty() ? QString() : root + QStringLiteral("/images"));
    });

} // namespace ravelin
