#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// What the parts of the store configuration mirror share: the crash-log sources of the
// work nobody waits for.
namespace ravelin::cloud_config {

inline const QString kPushSource = QStringLiteral("store-config-push");
inline const QString kLiveSyncSource = QStringLiteral("store-config-live-sync");
inline const QString kApplySource = QStringLiteral("store-config-apply");
inline const QString kLogoSource = QStringLiteral("store-config-logo");
inline const QString kUploadSource = QStringLiteral("store-config-upload");

inline std::optional<QString> nonEmpty(const std::optional<QString>& id)
{
    return id && !id->isEmpty() ? id : std::nullopt;
}

} // namespace ravelin::cloud_config
