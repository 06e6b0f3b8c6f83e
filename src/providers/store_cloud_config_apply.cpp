// Applying the store configuration document on this device.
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
#include "repositories/firestore_store_config_repository.h"

#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace ravelin {

using namespace cloud_config;
using platform::CrashLog;

namespace {
// A value of another kind, such as a number, counts as present, so adoptPinnedTabs leaves a box
// holding one untouched.
bool isAbsentOrEmptyText(const QVariant& v) { return !v.isValid() || (isText(v) && v.toString().isEmpty()); }
} // namespace

// Reads both documents before anything is applied, so a read that throws leaves the device's
// copies as they were. The secrets document is read only where sharesSecrets allows it, and it is
// applied even when the main document is absent. Without a store id nothing happens.
QCoro::Task<> StoreCloudConfigNotifier::pull()
{
    // The notifier can be destroyed while a read is awaited. Each co_await is therefore followed
    // by a check of this pointer before a member is touched; a new await here needs the same
    // check.
    QPointer<StoreCloudConfigNotifier> self(this);
    const std::optional<QString> id = co_await storeId();
    if (!self || !id)
        co_return;
    const FirestoreStoreConfigRepository repository = configuration(*id);
    const std::optional<StoreConfiguration> stored = co_await repository.read();
    if (!self)
        co_return;
    std::optional<StoreConfiguration> secrets;
    if (sharesSecrets()) {
        const FirestoreStoreConfigRepository secretsRepository = secretsDocument(*id);
        secrets = co_await secretsRepository.read();
        if (!self)
            co_return;
    }
    // A missing secrets document becomes an empty configuration, so apply has no secrets of its
    // own to write but still runs every other step.
    if (stored)
        co_await apply(*id, *stored, secrets.value_or(StoreConfiguration()));
    else if (secrets)
        co_await applySecretsDocument(*secrets);
}

// Both documents are taken by value because the coroutine's frame must own them across its awaits;
// a reference could outlive the caller's object. The device's copies are written first and the
// readers are reloaded last, so a reload sees the new values.
QCoro::Task<> StoreCloudConfigNotifier::apply(QString storeId, StoreConfiguration document, StoreConfiguration secrets)
{
    QPointer<StoreCloudConfigNotifier> self(this);
    co_await applySettings(document, false);
    if (!self)
        co_return;
    // Secret rows were passed over in the first pass. What this step hands back is applied as
    // secrets next, ahead of the secrets document.
    const StoreConfiguration taken = co_await retireOldSecrets(storeId, document);
    if (!self)
        co_return;
    co_await applySettings(taken, true);
    if (!self)
        co_return;
    // Applied after the secrets taken from the main document, so where both hold a usable value
    // for a field, the one in the secrets document is what stays.
    co_await applySettings(secrets, true);
    if (!self)
        co_return;
    const auto prefs = container().read(preferencesProvider);

    // Each of the fields below that holds another kind ends the step there.
    if (const auto entries = document.shopHours()) {
        // Each part of a day is judged by itself. If day 3 holds an integer start, a text as end
        // and no open flag, only its start is written; the device keeps its other two values.
        for (int day = 1; day <= 7; ++day) {
            const QVariant open = entries->value(StoreConfiguration::shopHoursEntry(day, u"open"));
            const QVariant start = entries->value(StoreConfiguration::shopHoursEntry(day, u"start"));
            const QVariant end = entries->value(StoreConfiguration::shopHoursEntry(day, u"end"));
            if (open.typeId() == QMetaType::Bool)
                prefs->setBool(mirrored_keys::shopDayOpen(day), open.toBool());
            if (isInteger(start))
                prefs->setInt(mirrored_keys::shopDayStart(day), start.toLongLong());
            if (isInteger(end))
                prefs->setInt(mirrored_keys::shopDayEnd(day), end.toLongLong());
        }
    }

    if (const auto roles = document.locationRoles())
        prefs->setString(mirrored_keys::kLocationRoles, QString::fromUtf8(locationRolesJson(*roles)));

    // An empty text is passed over here, so clearing the shared tabs never clears those of a
    // device.
    if (const auto pinned = document.pinnedTabs(); pinned && !pinned->isEmpty())
        adoptPinnedTabs(*pinned);

    if (const auto address = document.logoUrl(); address && !address->isEmpty()) {
        // fetchLogo records its own failures instead of passing them on, so a logo that cannot be
        // fetched does not keep the readers below from being reloaded.
        co_await fetchLogo(storeId, *address);
        if (!self)
            co_return;
    }

    reloadReaders();
}

// Runs over the rows of the settings table, not over the document, so a field without a shared row
// is ignored. The flag picks one group for each call: false takes the rows that are not secret,
// true only the secret ones.
QCoro::Task<> StoreCloudConfigNotifier::applySettings(StoreConfiguration document, bool secrets)
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const auto prefs = container().read(preferencesProvider);
    const auto secureStore = container().read(secureStoreProvider);
    const auto settings = container().read(settingsTableProvider);
    // A value of another kind, an empty text or null never changes the device's copy;
    // the others are kept as the holder keeps a value set on this device, normalised
    // first (a text that is then empty changes nothing either).
    for (const SettingRow& row : settings->table()) {
        if (!row.shared() || row.secret != secrets)
            continue;
        const QVariant value = document.setting(row.field);
        if (!appliesTo(row, value))
            continue;
        const SettingEntry& entry = *settings->find(row.key);
        const QVariant kept = entry.normalised(value);
        // Checked a second time because normalising can change a value that passed the first
        // check.
        if (!appliesTo(row, kept))
            continue;
        // The row says where its copy lives. The secure store takes only text and is awaited, so
        // the notifier may be gone afterwards; the preferences are written at once through the
        // entry.
        if (row.copy == DeviceCopy::SecureStore) {
            co_await secureStore->write(row.key, kept.toString());
            if (!self)
                co_return;
        } else {
            entry.store(*prefs, kept);
        }
    }
}

// Downloads the logo, saves it and only then records its path, so the preference is not pointed at
// a file that failed to save. An exception on the way ends in the crash log and leaves the
// preference unchanged.
QCoro::Task<> StoreCloudConfigNotifier::fetchLogo(QString storeId, QString address)
{
    QPointer<StoreCloudConfigNotifier> self(this);
    try {
        const auto files = container().read(fileStorageProvider);
        // Only this store's own logo object is fetched, whatever the address names.
        const QString objectPath = files->objectPathOf(QUrl(address));
        if (objectPath.isEmpty() || objectPath != logoObjectPath(storeId)) {
            CrashLog::breadcrumb(
                QStringLiteral("Store configuration: a logo address that is not this store's logo was ignored"));
            co_return;
        }
        const QByteArray bytes = co_await files->download(objectPath, kMaxLogoBytes);
        const QString target = localLogoPath();
        // The bytes and the path are captured by value, so the background work does not touch the
        // notifier, which may be destroyed meanwhile.
        auto save = [bytes, target] {
            // Decoding comes before the file is opened, so bytes that are not an image never reach
            // the existing logo.
            if (QImage::fromData(bytes).isNull())
                throw Error(QStringLiteral("The store's logo is not an image; the local logo was kept."));
            // QSaveFile writes to a temporary file and replaces the target only on commit. A short
            // write or a failed commit therefore leaves the earlier logo whole.
            QSaveFile file(target);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                throw Error(QStringLiteral("Could not save the logo as %1: %2")
                                .arg(QDir::toNativeSeparators(target), file.errorString()));
        };
        co_await platform::runInBackground(std::move(save));
        if (!self)
            co_return;
        container().read(preferencesProvider)->setString(BrandingNotifier::kLogoPathKey, target);
    } catch (...) {
        CrashLog::record(errorMessage(std::current_exception()), QString(), kLogoSource);
    }
}

void StoreCloudConfigNotifier::adoptPinnedTabs(const QString& json)
{
    // Only a device without tabs of its own adopts the shared pinned tabs. A box that
    // could not be opened at start-up is left alone; the rest still applies.
    try {
        platform::Box tabs = container().read(boxStoreProvider)->box(mirrored_keys::kTabsBox);
        // Both entries must be empty: a device with open tabs but no pinned ones already has tabs
        // of its own.
        if (isAbsentOrEmptyText(tabs.get(mirrored_keys::kPinnedTabs))
            && isAbsentOrEmptyText(tabs.get(mirrored_keys::kOpenTabs)))
            tabs.put(mirrored_keys::kPinnedTabs, json);
    } catch (const platform::BoxError& e) {
        CrashLog::record(errorMessage(e), QString(), kApplySource);
    }
}

// Runs the reloads whether or not a value changed. With secretsOnly, just the shared secret rows
// count and the two parts at the end are left out.
void StoreCloudConfigNotifier::reloadReaders(bool secretsOnly)
{
    state::ProviderContainer& c = container();
    const auto settings = c.read(settingsTableProvider);
    QList<SettingReload> reloaded;
    for (const SettingRow& row : settings->table()) {
        const SettingReload reload = settings->find(row.key)->reload();
        // Several rows can name the same reload; the list lets it run once for all of them.
        if (!row.shared() || !reload || (secretsOnly && !row.secret) || reloaded.contains(reload))
            continue;
        reloaded.append(reload);
        reload(c);
    }
    if (secretsOnly)
        return;
    // These parts have their reloads looked up by part name, and they are not compared with the
    // list above.
    for (const QString& part : {StoreConfiguration::kLocationRoles, StoreConfiguration::kShopHours}) {
        if (const SettingReload reload = settings->partReload(part))
            reload(c);
    }
}

} // namespace ravelin
