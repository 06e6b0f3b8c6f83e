#include "providers/config_push_hook.h"

namespace ravelin {

namespace {
// Until the configuration mirror takes over, shared settings stay on this device.
class LocalOnlyPushHook : public ConfigPushHook {
public:
    void pushPref(const QString&, const QVariant&) override {}
    void pushLocationRoles(const QVariantMap&) override {}
    void syncLogo(const std::optional<QString>&) override {}
};
} // namespace

const state::Provider<std::shared_ptr<ConfigPushHook>> configPushHookProvider(
    QStringLiteral("configPushHookProvider"),
    [](state::Ref&) -> std::shared_ptr<ConfigPushHook> { return std::make_shared<LocalOnlyPushHook>(); });

} // namespace ravelin
