/*
 * Builds the default sound service and shares one instance with all who read it.
 */
#include "providers/alert_sound_provider.h"

namespace ravelin {

const state::Provider<std::shared_ptr<AlertSoundService>> alertSoundServiceProvider(
    QStringLiteral("alertSoundServiceProvider"), [](state::Ref&) { return std::make_shared<AlertSoundService>(); });

} // namespace ravelin
