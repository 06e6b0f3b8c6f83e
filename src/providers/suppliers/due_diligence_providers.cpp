#include "providers/suppliers/due_diligence_providers.h"

namespace ravelin {

const state::Provider<int> complianceActionCountProvider(
    QStringLiteral("complianceActionCountProvider"), [](state::Ref&) { return 0; });

} // namespace ravelin
