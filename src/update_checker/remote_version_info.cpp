/*
 * Turns a manifest's JSON object into a RemoteVersionInfo. Two helpers read each key, giving an
 * empty text or 0 for a missing one and throwing for a wrong type.
 */
#include "update_checker/remote_version_info.h"

#include "platform/error.h"
#include "platform/whole_number.h"

#include <QJsonValue>

namespace ravelin {

namespace {

QString text(const QJsonObject& json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    // Only a missing key is undefined. An explicit JSON null is a different type and is refused
    // below.
    if (value.isUndefined())
        return {};
    if (!value.isString())
        throw Error(QStringLiteral("The release manifest's \"%1\" is not text").arg(key));
    return value.toString();
}

qint64 number(const QJsonObject& json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined())
        return 0;
    if (!value.isDouble())
        throw Error(QStringLiteral("The release manifest's \"%1\" is not a number").arg(key));
    // A number outside these bounds comes back empty and is refused, not clamped.
    const std::optional<qint64> whole = platform::wholeWithin<qint64>(
        value.toDouble(), -platform::kLargestExactWhole, platform::kLargestExactWhole);
    if (!whole)
        throw Error(QStringLiteral("The release manifest's \"%1\" is out of range").arg(key));
    return *whole;
}

} // namespace

RemoteVersionInfo RemoteVersionInfo::fromJson(const QJsonObject& json)
{
    // The results are dropped on purpose: these calls matter only for the Error they throw when a
    // key has the wrong type.
    for (const char* key : {"webBuildNumber", "androidBuildNumber", "minWebBuild", "minAndroidBuild"})
        number(json, QLatin1String(key));
    text(json, QLatin1String("iosAppStoreId"));
    const QString androidVersion = text(json, QLatin1String("androidVersion"));

    RemoteVersionInfo info;
    info.version = text(json, QLatin1String("version"));
    // Covers both a missing version and one present as an empty text.
    if (info.version.isEmpty())
        info.version = androidVersion;
    info.apkUrl = text(json, QLatin1String("apkUrl"));
    info.windowsBuildNumber = number(json, QLatin1String("windowsBuildNumber"));
    info.windowsInstallerUrl = text(json, QLatin1String("windowsInstallerUrl"));
    info.releaseNotes = text(json, QLatin1String("releaseNotes"));
    info.minWindowsBuild = number(json, QLatin1String("minWindowsBuild"));
    return info;
}

} // namespace ravelin
