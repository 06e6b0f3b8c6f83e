/*
 * Connects the notifiers that hold shared settings to the store configuration mirror, through an
 * interface that does not show them the mirror. Each call locks a weak pointer to the mirror and
 * forwards its arguments unchanged.
 */
#include "providers/config_push_hook.h"

#include "platform/detached_task.h"
#include "providers/store_cloud_config_notifier.h"
#include "state/provider_container.h"

namespace ravelin {

namespace {
// Hands the holders' shared values to the store configuration mirror. The mirror
// belongs to the container; a hook kept past it does nothing.
class MirrorPushHook : public ConfigPushHook {
public:
    explicit MirrorPushHook(const std::shared_ptr<StoreCloudConfigNotifier>& mirror) : mirror_(mirror) {}

    void pushSetting(const SettingRow& row, const QVariant& value) override
    {
        if (const auto mirror = mirror_.lock())
            mirror->pushSetting(row, value);
    }
    void pushLocationRoles(const QVariantMap& roles) override
    {
        if (const auto mirror = mirror_.lock())
            mirror->pushLocationRoles(roles);
    }
    void pushPinnedTabs(const QString& json) override
    {
        if (const auto mirror = mirror_.lock())
            mirror->pushPinnedTabs(json);
    }
    void syncLogo(const std::optional<QString>& path) override
    {
        // The upload is a coroutine, started detached so that the caller, such as
        // BrandingNotifier::set, returns without waiting for it.
        if (const auto mirror = mirror_.lock())
            platform::startDetached(mirror->syncLogo(path), QStringLiteral("store-config-logo"));
    }

private:
    // Weak, so that a caller keeping the hook does not keep the mirror alive with it.
    std::weak_ptr<StoreCloudConfigNotifier> mirror_;
};
} // namespace

const state::Provider<std::shared_ptr<ConfigPushHook>> configPushHookProvider(
    QStringLiteral("configPushHookProvider"), [](state::Ref& ref) -> std::shared_ptr<ConfigPushHook> {
        // Watched, so a new mirror gives a new hook. A hook obtained earlier stays tied to the old
        // mirror, which is why the holders read this provider at each push.
        return std::make_shared<MirrorPushHook>(ref.watch(storeCloudConfigNotifierProvider));
    });

} // namespace ravelin
