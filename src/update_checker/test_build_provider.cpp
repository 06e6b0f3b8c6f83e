/*
 * Derives the test-build flag by watching updateStateProvider, so it follows changes to that
 * state.
 */
#include "update_checker/test_build_provider.h"

#include "state/provider_container.h"
#include "update_checker/update_providers.h"

namespace ravelin {

const state::Provider<bool> isTestBuildProvider(QStringLiteral("isTestBuildProvider"),
    [](state::Ref& ref) { return ref.watch(updateStateProvider).isTestBuild; });

} // namespace ravelin
