#include "providers/pricing/price_label_providers.h"

namespace ravelin {

const state::Provider<int> pendingPriceLabelCountProvider(
    QStringLiteral("pendingPriceLabelCountProvider"), [](state::Ref&) { return 0; });

} // namespace ravelin
