#pragma once

#include "providers/config_push_hook.h"
#include "providers/settings_table.h"

#include <QList>
#include <QPair>

namespace ravelin::test {

// Keeps what the setting holders hand to the configuration mirror.
class RecordingPushHook : public ConfigPushHook {
public:
    void pushSetting(const SettingRow& row, const QVariant& value) override { pushed.append({row.key, value}); }
    void pushLocationRoles(const QVariantMap& roles) override { locationRoles.append(roles); }
    void pushPinnedTabs(const QString& json) override { pinnedTabs.append(json); }
    void syncLogo(const std::optional<QString>& path) override { logos.append(path); }

    QList<QPair<QString, QVariant>> pushed;
    QList<QVariantMap> locationRoles;
    QList<QString> pinnedTabs;
    QList<std::optional<QString>> logos;
};

} // namespace ravelin::test
