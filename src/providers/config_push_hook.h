#pragma once

#include "state/provider.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace ravelin {

struct SettingRow;

// Where settings shared by the whole store go once they are stored on this device:
// the store configuration mirror merges them into the shared document.
class ConfigPushHook {
public:
    virtual ~ConfigPushHook() = default;
    // A setting's new value, under its row's field when the row is pushed (a secret only
    // where secrets travel). Never waited for by the caller; failures are the hook's to
    // record.
    virtual void pushSetting(const SettingRow& row, const QVariant& value) = 0;
    // The location roles in their map form, replacing the shared field whole.
    virtual void pushLocationRoles(const QVariantMap& roles) = 0;
    // The pinned tabs as the JSON text stored in the box tab_prefs.
    virtual void pushPinnedTabs(const QString& json) = 0;
    // The logo file (none when cleared): uploaded and its address published.
    virtual void syncLogo(const std::optional<QString>& path) = 0;
};

// The hook of the container's store configuration mirror; made with the mirror, in
// store_cloud_config_notifier.cpp, so the holders that push reach it through this
// interface alone.
extern const state::Provider<std::shared_ptr<ConfigPushHook>> configPushHookProvider;

} // namespace ravelin
