/*
 * Reads the deployment settings from a JSON file of limited size. load takes the first candidate
 * that exists and hands its bytes to fromJson, which starts from the default settings and replaces
 * them key by key through the checking helpers. Missing or null keys are accepted, while a value
 * of the wrong kind throws an Error that names the file and the key. A faulty file therefore ends
 * the load instead of passing on to the next candidate.
 */
#include "platform/deployment_settings.h"

#include "platform/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace ravelin::platform {

namespace {

// Gives an empty string for a missing, null or blank value alike, so callers cannot tell these
// apart. A number or a boolean is refused, not converted.
QString text(const QJsonObject& object, const char* key, const QString& path)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw Error(QStringLiteral("The deployment settings file %1 is not valid: \"%2\" must be text")
                        .arg(path, QLatin1String(key)));
    return value.toString().trimmed();
}

int milliseconds(const QJsonObject& object, const char* key, int fallback, const QString& path)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return fallback;
    const double ms = value.toDouble(-1);
    if (!value.isDouble() || ms < 1 || ms > 3'600'000 || ms != std::floor(ms))
        throw Error(QStringLiteral("The deployment settings file %1 is not valid: \"%2\" must be a whole number of "
                                   "milliseconds from 1 to 3600000")
                        .arg(path, QLatin1String(key)));
    return int(ms);
}

// An https address given under the key, else the fallback.
QString httpsAddress(const QJsonObject& object, const char* key, const QString& fallback, const QString& path)
{
    const QString given = text(object, key, path);
    if (given.isEmpty())
        return fallback;
    // StrictMode reports a malformed address as invalid, where the default mode would try to
    // repair it.
    const QUrl address(given, QUrl::StrictMode);
    if (!address.isValid() || address.scheme() != QLatin1String("https") || address.host().isEmpty())
        throw Error(QStringLiteral("The deployment settings file %1 is not valid: \"%2\" must be an https address")
                        .arg(path, QLatin1String(key)));
    // Given back as typed apart from the trimmed ends, so a trailing slash stays. The fallback
    // above is returned without this check.
    return given;
}

} // namespace

DeploymentSettings DeploymentSettings::fromJson(const QByteArray& json, const QString& sourcePath)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // An array such as [1] parses without an error but is not an object, so both conditions are
    // needed, and the message picks its reason accordingly.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw Error(QStringLiteral("The deployment settings file %1 is not valid JSON: %2")
                        .arg(sourcePath, parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                                      : QStringLiteral("not an object")));
    const QJsonObject root = doc.object();
    DeploymentSettings settings;
    settings.sourcePath = sourcePath;
    settings.functionsHost = text(root, "functionsHost", sourcePath);
    settings.releaseBucket = text(root, "releaseBucket", sourcePath);
    const QString downloadHost = text(root, "releaseDownloadHost", sourcePath);
    // text gives an empty string for a missing key; assigning that directly would wipe out the
    // default host.
    if (!downloadHost.isEmpty())
        settings.releaseDownloadHost = downloadHost;
    settings.androidPackageId = text(root, "androidPackageId", sourcePath);
    settings.supportEmail = text(root, "supportEmail", sourcePath);
    settings.codeSigningIdentity = text(root, "codeSigningIdentity", sourcePath);
    settings.shopifyBaseUrl = text(root, "shopifyBaseUrl", sourcePath);
    settings.defaultStoreDomain = text(root, "defaultStoreDomain", sourcePath);
    // Each of these four passes its present value as the fallback, so the default survives when
    // the key is missing or blank.
    settings.barWebsite = httpsAddress(root, "barWebsite", settings.barWebsite, sourcePath);
    settings.awrsRegisterHost = httpsAddress(root, "awrsRegisterHost", settings.awrsRegisterHost, sourcePath);
    settings.aiServiceBaseUrl = httpsAddress(root, "aiServiceBaseUrl", settings.aiServiceBaseUrl, sourcePath);
    settings.pricesApiBaseUrl = httpsAddress(root, "pricesApiBaseUrl", settings.pricesApiBaseUrl, sourcePath);
    // These two fall back to an empty string, so a missing engine address ends up empty.
    settings.rtiLiveEngineUrl = httpsAddress(root, "rtiLiveEngineUrl", QString(), sourcePath);
    settings.rtiTestEngineUrl = httpsAddress(root, "rtiTestEngineUrl", QString(), sourcePath);
    settings.rtiChannelUri = text(root, "rtiChannelUri", sourcePath);
    settings.rtiProductName = text(root, "rtiProductName", sourcePath);
    settings.listenerPollIntervalMs
        = milliseconds(root, "listenerPollIntervalMs", settings.listenerPollIntervalMs, sourcePath);
    // Needs the poll interval read just above. The longest interval is raised to at least that
    // value: 60000 with a longest of 30000 gives 60000 for both.
    settings.listenerLongestPollIntervalMs = std::max(
        settings.listenerPollIntervalMs,
        milliseconds(root, "listenerLongestPollIntervalMs", settings.listenerLongestPollIntervalMs, sourcePath));

    const QJsonValue cloud = root.value(QLatin1String("cloud"));
    // Without this key, or with null, settings.cloud keeps its default. An empty object is
    // different: it goes on to the check of required options and throws.
    if (!cloud.isUndefined() && !cloud.isNull()) {
        if (!cloud.isObject())
            throw Error(QStringLiteral("The deployment settings file %1 is not valid: \"cloud\" must be an object")
                            .arg(sourcePath));
        const QJsonObject c = cloud.toObject();
        // The values are matched to the fields of CloudOptions by position. They are all strings,
        // so a changed order would still compile and put them in the wrong fields.
        CloudOptions options{text(c, "apiKey", sourcePath), text(c, "appId", sourcePath),
            text(c, "messagingSenderId", sourcePath), text(c, "projectId", sourcePath),
            text(c, "authDomain", sourcePath), text(c, "storageBucket", sourcePath),
            text(c, "measurementId", sourcePath)};
        // The other four options may stay empty.
        if (options.apiKey.isEmpty() || options.projectId.isEmpty() || options.storageBucket.isEmpty())
            throw Error(QStringLiteral("The deployment settings file %1 is not valid: the cloud options need "
                                       "\"apiKey\", \"projectId\" and \"storageBucket\"")
                            .arg(sourcePath));
        settings.cloud = options;
    }
    return settings;
}

DeploymentSettings DeploymentSettings::load(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        // Only a missing file leads on to the next candidate; one that exists but cannot be opened
        // or parsed throws.
        if (!QFileInfo::exists(path))
            continue;
        // The size is checked before anything is read, and the read stops past the
        // limit too, for a file that grows meanwhile or reports no size.
        const auto tooLarge = [&path] {
            return Error(QStringLiteral("The deployment settings file %1 is not valid: it is larger than 1 MiB").arg(path));
        };
        if (QFileInfo(path).size() > kMaxFileBytes)
            throw tooLarge();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("The deployment settings file %1 cannot be read: %2").arg(path, file.errorString()));
        // Asks for one byte more than allowed, so a file at exactly the limit passes and a larger
        // one shows itself by that extra byte.
        const QByteArray json = file.read(kMaxFileBytes + 1);
        if (json.size() > kMaxFileBytes)
            throw tooLarge();
        return fromJson(json, path);
    }
    // Having no settings file is not an error: the caller gets the defaults.
    return {};
}

QStringList DeploymentSettings::defaultLocations()
{
    QStringList paths;
    // The order decides which file wins in load: the one beside the program comes before the one
    // in the user's configuration folder. The path needs a QCoreApplication to exist already.
    paths << QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kFileName));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Qt gives an empty string when it cannot determine the folder, and QDir of an empty string
    // would mean the current directory.
    if (!config.isEmpty())
        paths << QDir(config).filePath(QLatin1String(kFileName));
    return paths;
}

} // namespace ravelin::platform
