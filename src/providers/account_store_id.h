#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The store id recorded on the signed-in account's membership; none while signed out,
// without a membership or when it holds no text store id (an empty one is given as
// it is). A failed read reaches the caller.
QCoro::Task<std::optional<QString>> accountStoreId(state::ProviderContainer& container);

// The store id recorded on the signed-in account when it is not empty, falling back
// to the device's store id. Never fails.
QCoro::Task<QString> resolveAuthoritativeStoreId(state::ProviderContainer& container);

} // namespace ravelin
