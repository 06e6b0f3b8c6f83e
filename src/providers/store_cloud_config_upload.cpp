// Uploading this device's shared settings and its logo to the store configuration.
#include "providers/store_cloud_config_notifier.h"

#include "platform/background.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "platform/file_storage/file_storage.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "providers/area_registry.h"
#include "providers/area_settings.h"
#include "providers/branding_provider.h"
#include "providers/mirrored_keys.h"
#include "providers/platform_providers.h"
#include "providers/store_cloud_config_fields.h"
#include "providers/store_cloud_config_notifier_p.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QUrl>

namespace ravelin {

using namespace cloud_config;
using platform::CrashLog;

// Sends this device's state to the store. upload gathers the settings, hours, location roles,
// pinned tabs and logo address into one StoreConfiguration and hands it to writeFields, while
// syncLogo publishes the logo address alone through syncConfig. Both use uploadLogo, which stores
// the file first and then gives the address to publish. A failed logo upload is logged and its
// address left out, so the other settings still go. The notifier can be destroyed during an await,
// so a QPointer is tested before its members are used again.
QCoro::Task<> StoreCloudConfigNotifier::upload()
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const std::optional<QString> resolved = nonEmpty(co_await resolveStoreId());
    if (!self || !resolved)
        co_return;
    const QString id = *resolved;
    const auto prefs = container().read(preferencesProvider);
    const auto secrets = container().read(secureStoreProvider);
    const auto settings = container().read(settingsTableProvider);
    const bool withSecrets = sharesSecrets();

    // The secrets are included where they are shared; writeFields sends them to their
    // own document.
    StoreConfiguration document;
    for (const SettingRow& row : settings->table()) {
        // Skipping unshared secrets here also means the secure store is not read for them.
        if (!row.shared() || (row.secret && !withSecrets))
            continue;
        std::optional<QVariant> held;
        if (row.copy == DeviceCopy::SecureStore) {
            const std::optional<QString> secret = co_await secrets->read(row.key);
            if (!self)
                co_return;
            // An empty secret counts as absent unless the row has uploadWhenAbsent. With that
            // flag, an empty secret is sent as it is and a missing one as the row's default;
            // without it, neither is put in the document, and the merge leaves the stored field
            // alone.
            if (secret && (row.uploadWhenAbsent || !secret->isEmpty()))
                held = *secret;
        } else {
            held = preferenceValue(*prefs, row);
        }
        if (held)
            document.setSetting(row.field, *held);
        else if (row.uploadWhenAbsent)
            document.setSetting(row.field, row.defaultValue());
    }

    // Only the hours entries this device stored are written; the others keep what
    // another device uploaded.
    QVariantMap hours;
    for (int day = 1; day <= 7; ++day) {
        // The test is on whether a value is stored, not on the value, so a stored false is still
        // sent. A day with only a start stored adds just that one entry.
        if (const auto open = prefs->getBool(mirrored_keys::shopDayOpen(day)))
            hours.insert(StoreConfiguration::shopHoursEntry(day, u"open"), *open);
        if (const auto start = prefs->getInt(mirrored_keys::shopDayStart(day)))
            hours.insert(StoreConfiguration::shopHoursEntry(day, u"start"), *start);
        if (const auto end = prefs->getInt(mirrored_keys::shopDayEnd(day)))
            hours.insert(StoreConfiguration::shopHoursEntry(day, u"end"), *end);
    }
    if (!hours.isEmpty())
        document.setShopHours(hours);

    if (const auto roles = locationRolesMap(prefs->getString(mirrored_keys::kLocationRoles)))
        document.setLocationRoles(*roles);

    // Set without a condition, so a device with no pinned tabs sends an empty text.
    document.setPinnedTabs(sharedPinnedTabs());

    // With no logo path the address is left out and the shared one stays, unlike syncLogo, where
    // an empty path clears it.
    if (const QString logoPath = prefs->getString(BrandingNotifier::kLogoPathKey).value_or(QString());
        !logoPath.isEmpty()) {
        std::optional<QString> address;
        try {
            address = co_await uploadLogo(id, logoPath);
        } catch (...) {
            CrashLog::record(errorMessage(std::current_exception()), QString(), kLogoSource);
        }
        if (!self)
            co_return;
        if (address)
            document.setLogoUrl(*address);
    }

    // The logo is already uploaded by now, so the address in the document points to a stored file.
    // A failed write reaches the caller.
    co_await writeFields(id, document, {});
}

QString StoreCloudConfigNotifier::sharedPinnedTabs() const
{
    try {
        const QVariant pinned = container().read(boxStoreProvider)->box(mirrored_keys::kTabsBox).get(mirrored_keys::kPinnedTabs);
        // A stored value that is not text counts as no pinned tabs.
        return isText(pinned) ? pinned.toString() : QString();
    } catch (const platform::BoxError& e) {
        CrashLog::record(errorMessage(e), QString(), kUploadSource);
        return {};
    }
}

QCoro::Task<> StoreCloudConfigNotifier::syncLogo(std::optional<QString> path)
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const std::optional<QString> id = co_await storeId();
    if (!self || !id)
        co_return;
    // Stays empty when the logo was cleared, and that empty address is what gets published. A
    // failed upload or a missing file returns before the publish, so the shared address is kept.
    QString address;
    if (path && !path->isEmpty()) {
        std::optional<QString> uploaded;
        try {
            uploaded = co_await uploadLogo(*id, *path);
        } catch (...) {
            CrashLog::record(errorMessage(std::current_exception()), QString(), kLogoSource);
        }
        if (!self || !uploaded)
            co_return;
        address = *uploaded;
    }
    QVariantMap fields;
    fields.insert(StoreConfiguration::kLogoUrl, address);
    co_await syncConfig(fields);
}

QCoro::Task<std::optional<QString>> StoreCloudConfigNotifier::uploadLogo(QString storeId, QString filePath)
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const QString objectPath = logoObjectPath(storeId);
    struct Logo {
        QByteArray bytes;
        QString contentType;
    };
    // Runs in the background and captures only a copy of the path, so it does not touch the
    // notifier. A missing file gives nothing, while one that exists but cannot be opened throws.
    auto read = [filePath]() -> std::optional<Logo> {
        QFile file(filePath);
        if (!file.exists())
            return std::nullopt;
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Could not read the logo file %1: %2")
                            .arg(QDir::toNativeSeparators(filePath), file.errorString()));
        Logo logo{file.readAll(), {}};
        // The type is judged from the bytes, so a wrong file extension does not matter.
        logo.contentType = QMimeDatabase().mimeTypeForData(logo.bytes).name();
        return logo;
    };
    const std::optional<Logo> logo = co_await platform::runInBackground(std::move(read));
    if (!self || !logo)
        co_return std::nullopt;
    const auto files = container().read(fileStorageProvider);
    // The upload must finish before the address is asked for, since the address is that of the
    // stored object.
    co_await files->upload(objectPath, logo->bytes, logo->contentType);
    const QUrl address = co_await files->downloadUrl(objectPath);
    // Full encoding keeps the percent escapes, such as %20 for a space, so the text can be parsed
    // back into the same address.
    co_return address.toString(QUrl::FullyEncoded);
}

} // namespace ravelin
