#pragma once

#include "state/provider.h"

#include <QString>

namespace ravelin {

// The current store id, from the connection settings' store URL; empty while they
// are loading, failed, absent or lack the URL or the token. A reload keeps the id.
extern const state::Provider<QString> storeIdProvider;
// The store id while signed in, else empty: live lists that must stop at sign-out
// watch this one.
extern const state::Provider<QString> listenerStoreIdProvider;

} // namespace ravelin
