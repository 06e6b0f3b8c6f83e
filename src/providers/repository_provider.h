#pragma once

#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "state/provider_container.h"

#include <memory>

namespace ravelin {

// A store repository's provider: one repository built for the document store and the
// current store id and kept alive; a new store id gives a new instance.
template <typename R>
state::Provider<std::shared_ptr<R>> repositoryProvider(const char* name)
{
    return state::Provider<std::shared_ptr<R>>(QString::fromLatin1(name), [](state::Ref& ref) {
        return std::make_shared<R>(ref.watch(documentStoreProvider), ref.watch(storeIdProvider));
    });
}

} // namespace ravelin
