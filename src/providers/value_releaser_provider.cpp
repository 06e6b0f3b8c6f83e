#include "providers/value_releaser_provider.h"

#include "platform/value_releaser.h"

namespace ravelin {

const state::Provider<std::shared_ptr<platform::ValueReleaser>> valueReleaserProvider(
    QStringLiteral("valueReleaserProvider"), [](state::Ref&) { return std::make_shared<platform::ValueReleaser>(); });

} // namespace ravelin
