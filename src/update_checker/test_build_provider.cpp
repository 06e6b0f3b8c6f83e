#include "update_checker/test_build_provider.h"

namespace ravelin {

const state::Provider<bool> isTestBuildProvider(
    QStringLiteral("isTestBuildProvider"), [](state::Ref&) { return false; });

} // namespace ravelin
