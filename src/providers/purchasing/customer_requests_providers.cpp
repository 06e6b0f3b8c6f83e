#include "providers/purchasing/customer_requests_providers.h"

namespace ravelin {

const state::Provider<int> requestsNeedingContactCountProvider(
    QStringLiteral("requestsNeedingContactCountProvider"), [](state::Ref&) { return 0; });

} // namespace ravelin
