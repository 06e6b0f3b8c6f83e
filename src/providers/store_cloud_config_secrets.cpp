// Where the shared secrets travel: the secrets document on the cloud back-end, nowhere
// on the embedded one; and the clean-up of a configuration document that holds them.
#include "providers/store_cloud_config_notifier.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/document_store/document_store.h"
#include "platform/error.h"
#include "providers/platform_providers.h"
#include "providers/area_registry.h"
#include "providers/area_settings.h"
#include "providers/store_cloud_config_fields.h"
#include "providers/store_cloud_config_notifier_p.h"
#include "repositories/firestore_store_config_repository.h"

namespace ravelin {

using namespace cloud_config;

// Decides which document a setting travels in, and clears secrets out of a configuration document
// that still holds them. writeFields splits the fields by secrecy and commits both halves in one
// batch; retireOldSecrets keeps what is still needed, deletes the old fields and hands back the
// values for this device to apply. A snapshot of the secrets document goes from onSecretsSnapshot
// through applySecretsDocument to applySettings. Where secrets may go turns on sharesSecrets,
// which is false when the document store is this computer's own.
bool StoreCloudConfigNotifier::sharesSecrets() const
{
    return !container().read(documentStoreProvider)->isThisComputersOwn();
}

FirestoreStoreConfigRepository StoreCloudConfigNotifier::secretsDocument(const QString& storeId) const
{
    return FirestoreStoreConfigRepository(
        container().read(documentStoreProvider), storeId, FirestoreStoreConfigRepository::Document::Secrets);
}

QCoro::Task<bool> StoreCloudConfigNotifier::writeFields(
    QString storeId, StoreConfiguration fields, QStringList secretFields)
{
    const SettingsTable table = container().read(settingsTableProvider)->table();
    const bool withSecrets = sharesSecrets();
    QVariantMap shared;
    QVariantMap secrets;
    for (auto it = fields.toMap().constBegin(); it != fields.toMap().constEnd(); ++it) {
        // A field is secret when either the caller or the registry says so. When secrets are not
        // shared it lands in neither map and is dropped: two plain fields and one secret give one
        // document write on the embedded store and two on the cloud.
        if (!secretFields.contains(it.key()) && !isSecretField(table, it.key()))
            shared.insert(it.key(), it.value());
        else if (withSecrets)
            secrets.insert(it.key(), it.value());
    }
    if (shared.isEmpty() && secrets.isEmpty())
        co_return false;
    platform::WriteBatch batch;
    if (!shared.isEmpty())
        configuration(storeId).merge(batch, StoreConfiguration::fromMap(shared));
    if (!secrets.isEmpty())
        secretsDocument(storeId).merge(batch, StoreConfiguration::fromMap(secrets));
    const auto documents = container().read(documentStoreProvider);
    // A failed commit is not caught here and reaches the caller. Nothing after this await uses the
    // notifier, so no QPointer test is needed.
    co_await documents->commit(std::move(batch));
    co_return true;
}

QCoro::Task<StoreConfiguration> StoreCloudConfigNotifier::retireOldSecrets(
    QString storeId, StoreConfiguration document)
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const auto settings = container().read(settingsTableProvider);
    QList<const SettingRow*> held;
    QStringList fields;
    for (const SettingRow& row : settings->table()) {
        // The test is for presence, not for a usable value, so a secret field left empty is
        // deleted too.
        if (row.shared() && row.secret && document.toMap().contains(row.field)) {
            held << &row;
            fields << row.field;
        }
    }
    // Once the old fields are gone, each later document ends here without a read or a write.
    if (held.isEmpty())
        co_return StoreConfiguration();

    // On the cloud, a secret the secrets document already holds is newer than the one
    // left behind here, and stays.
    const bool withSecrets = sharesSecrets();
    std::optional<StoreConfiguration> current;
    if (withSecrets) {
        const FirestoreStoreConfigRepository secrets = secretsDocument(storeId);
        // A failed read leaves through the caller before anything is deleted.
        current = co_await secrets.read();
        if (!self)
            co_return StoreConfiguration();
    }
    StoreConfiguration taken;
    for (const SettingRow* row : held) {
        const QVariant value = document.setting(row->field);
        // With secrets A and B left behind and a usable A in the secrets document, only B is
        // taken, though both are deleted below. On the embedded store current stays unset, so each
        // usable value is taken.
        if (appliesTo(*row, value) && !(current && appliesTo(*row, current->setting(row->field))))
            taken.setSetting(row->field, value);
    }

    try {
        platform::WriteBatch batch;
        if (withSecrets && !taken.isEmpty())
            secretsDocument(storeId).merge(batch, taken);
        // The deletion shares the batch with the copy above, so the old fields are not removed by
        // a separate write that could succeed without it.
        configuration(storeId).removeFields(batch, fields);
        const auto documents = container().read(documentStoreProvider);
        co_await documents->commit(std::move(batch));
    } catch (...) {
        // Only an administrator may change the configuration: the secrets stay where they
        // are until one of its devices applies the document.
        platform::CrashLog::record(
            QStringLiteral("The store configuration still holds secrets, which could not be moved out of it: ")
                + errorMessage(std::current_exception()),
            QString(), kApplySource);
    }
    // Returned even when the commit failed, so this device still gets the values.
    co_return taken;
}

void StoreCloudConfigNotifier::onSecretsSnapshot(const StoreConfiguration& secrets, bool pendingWrites)
{
    if (pendingWrites || secrets.isEmpty())
        return;
    platform::startDetached(applySecretsDocument(secrets), kApplySource);
}

QCoro::Task<> StoreCloudConfigNotifier::applySecretsDocument(StoreConfiguration secrets)
{
    QPointer<StoreCloudConfigNotifier> self(this);
    // The settings must be stored before the reload, or the holders would read the old secrets
    // again.
    co_await applySettings(std::move(secrets), true);
    if (self)
        reloadReaders(true);
}

} // namespace ravelin
