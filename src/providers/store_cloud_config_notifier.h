#pragma once

#include "models/store_configuration.h"
#include "state/provider.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::platform {
class DocumentStore;
class ListenerRegistration;
} // namespace ravelin::platform

namespace ravelin {

class FirestoreStoreConfigRepository;
struct SettingRow;

// Keeps the store-wide settings of every device of one shop in step through the
// shared configuration document (FirestoreStoreConfigRepository) of the store id
// recorded on the signed-in account's membership, working from the settings of the
// area registry (settingsTableProvider). Every write merges named fields only; the live
// listener applies what other devices write and skips the snapshots raised by this
// device's own pending writes.
//
// The secret settings (the table's secret rows) never go into the configuration
// document, which every member reads. On the cloud back-end, where every till needs
// the access token to sell, they travel in the store's secrets document instead; the
// embedded store is one computer's own, which keeps them in its secure store alone. On
// each device they are kept only in the secure store. A configuration document written
// by an older version that still holds them gives them up once: they are taken (on the
// cloud moved to the secrets document, unless it holds newer ones) and deleted.
//
// Everything runs on the UI thread. Operations that are not waited for (the pushes,
// the listener's apply steps) record their failures in the crash log; a push that
// fails is also shown (backgroundFailuresProvider).
class StoreCloudConfigNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString kNoStoreIdError = QStringLiteral("No storeId (user not linked to a store)");
    static inline const QString kPushFailedPrefix =
        QStringLiteral("A setting could not be shared with the shop's other devices: ");
    // The largest logo another device's address is fetched for.
    static constexpr qint64 kMaxLogoBytes = 5 * 1024 * 1024;

    explicit StoreCloudConfigNotifier(state::ProviderContainer& container);
    ~StoreCloudConfigNotifier() override;

    // The logo object of a store in the file storage.
    static QString logoObjectPath(const QString& storeId);
    // Where a logo received from another device is kept: "branding_logo.png" in the
    // documents folder.
    static QString localLogoPath();

    // Starts listening unless a listener is attached; returns at once.
    void startLiveSync();
    // Stops listening and forgets the store id, so the next sign-in resolves it again.
    void stopLiveSync();

    bool isListening() const;
    const std::optional<QString>& cachedStoreId() const { return cachedStoreId_; }
    // The text of the last failed push; cleared by a successful one.
    const std::optional<QString>& lastError() const { return lastError_; }
    const std::optional<QDateTime>& lastPushAt() const { return lastPushAt_; }

    // Merges the setting into the document when its key is that of a pushed row of the
    // registry; does nothing for any other key. Not waited for.
    void pushPref(const QString& key, const QVariant& value);
    // Merges the setting into the document under the row's field when the row is
    // pushed, as a secret when it is one, whether or not the registry holds the row.
    // Not waited for.
    void pushSetting(const SettingRow& row, const QVariant& value);
    // Merges the fields and records the outcome in lastError and lastPushAt. Fails only
    // when the store id cannot be read.
    QCoro::Task<> syncConfig(QVariantMap fields);
    // The location roles in their map form, replacing the field whole: an entry
    // removed on this device must not survive in the document.
    void pushLocationRoles(const QVariantMap& roles);
    void pushPinnedTabs(const QString& json);
    void pushOAuthCredentials(const QString& clientId, const QString& clientSecret);
    // Uploads the logo file and publishes its address, or publishes an empty address
    // when the logo was cleared (none or an empty path). Upload failures are logged.
    QCoro::Task<> syncLogo(std::optional<QString> path);

    // Reads the document once and applies it; every failure reaches the caller.
    QCoro::Task<> pull();
    // Writes every shared setting of this device into the document in one merge.
    QCoro::Task<> upload();
    // Whether this device can push and pull, as report lines.
    QCoro::Task<QString> runSelfTest();

private:
    state::ProviderContainer& container() const;

    // The cached store id, else the resolved one (cached when it resolved); nothing
    // when there is none or it is empty.
    QCoro::Task<std::optional<QString>> storeId();
    QCoro::Task<std::optional<QString>> resolveStoreId();
    // syncConfig, with the fields that are secrets besides those of the registry.
    QCoro::Task<> sync(QVariantMap fields, QStringList secretFields);
    FirestoreStoreConfigRepository configuration(const QString& storeId) const;
    QCoro::Task<> attachLiveSync();
    void onSnapshot(const QString& storeId, const StoreConfiguration& document, bool pendingWrites);
    void onListenError(const QString& message);
    // Applies the configuration document, then the secrets of the secrets document.
    QCoro::Task<> apply(QString storeId, StoreConfiguration document, StoreConfiguration secrets = {});
    // Applies the document's shared settings, the secret ones or the others.
    QCoro::Task<> applySettings(StoreConfiguration document, bool secrets);
    QCoro::Task<> fetchLogo(QString storeId, QString address);
    void adoptPinnedTabs(const QString& json);
    // The pinned tabs of the tab_prefs box, "" when none or the box is unusable.
    QString sharedPinnedTabs() const;
    QCoro::Task<std::optional<QString>> uploadLogo(QString storeId, QString filePath);
    // Reloads the holders of every shared setting, the shop hours and the location roles;
    // or only those of the secret settings.
    void reloadReaders(bool secretsOnly = false);

    // The secrets (store_cloud_config_secrets.cpp).
    bool sharesSecrets() const;
    FirestoreStoreConfigRepository secretsDocument(const QString& storeId) const;
    // Writes the fields in one batch: the secrets (those of the registry's secret rows
    // and secretFields) to the secrets document, or nowhere when they are not shared,
    // and the others to the configuration document. False when nothing was left to
    // write.
    QCoro::Task<bool> writeFields(QString storeId, StoreConfiguration fields, QStringList secretFields);
    // Takes the secrets an older configuration document still holds and deletes them
    // from it; gives those this device is to apply. A failed deletion is logged.
    QCoro::Task<StoreConfiguration> retireOldSecrets(QString storeId, StoreConfiguration document);
    void onSecretsSnapshot(const StoreConfiguration& secrets, bool pendingWrites);
    QCoro::Task<> applySecretsDocument(StoreConfiguration secrets);

    QPointer<state::ProviderContainer> container_;
    std::optional<QString> cachedStoreId_;
    std::optional<QString> lastError_;
    std::optional<QDateTime> lastPushAt_;
    // Counts stopLiveSync calls: a store id resolved, or a listener attached, for an
    // earlier sign-in is dropped.
    quint64 session_ = 0;
    // The store outlives its registration.
    std::shared_ptr<platform::DocumentStore> liveStore_;
    std::unique_ptr<platform::ListenerRegistration> liveSubscription_;
    // Attached and removed with liveSubscription_, when the secrets are shared.
    std::unique_ptr<platform::ListenerRegistration> liveSecretsSubscription_;
};

// The store configuration mirror, kept for the life of the application.
extern const state::Provider<std::shared_ptr<StoreCloudConfigNotifier>> storeCloudConfigNotifierProvider;

} // namespace ravelin
