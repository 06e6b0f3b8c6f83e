/*
 * Mirrors shared settings between this device and the store configuration document. Outgoing
 * values arrive through the push hook or the push methods and run as detached tasks through sync,
 * which finds the store id, writes the fields and keeps the result as the last error or the last
 * push time. Incoming changes arrive through listeners, whose snapshots start the apply step.
 * Stopping live sync raises a session number, and work that was waiting compares it before it
 * keeps a store id or attaches a listener.
 */
#include "providers/store_cloud_config_notifier.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/document_store/document_store.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "providers/account_store_id.h"
#include "providers/background_failures.h"
#include "providers/config_push_hook.h"
#include "providers/platform_providers.h"
#include "providers/area_registry.h"
#include "providers/area_settings.h"
#include "providers/kernel_settings.h"
#include "providers/store_cloud_config_notifier_p.h"
#include "repositories/firestore_store_config_repository.h"

namespace ravelin {

using namespace cloud_config;

const state::Provider<std::shared_ptr<StoreCloudConfigNotifier>> storeCloudConfigNotifierProvider(
    QStringLiteral("storeCloudConfigNotifierProvider"),
    [](state::Ref& ref) { return std::make_shared<StoreCloudConfigNotifier>(ref.container()); });

// Both registrations exist from the start, so remove and isActive can be called before anything
// has been attached.
StoreCloudConfigNotifier::StoreCloudConfigNotifier(state::ProviderContainer& container)
    : container_(&container)
    , liveSubscription_(std::make_unique<platform::ListenerRegistration>())
    , liveSecretsSubscription_(std::make_unique<platform::ListenerRegistration>())
{
}

StoreCloudConfigNotifier::~StoreCloudConfigNotifier()
{
    liveSubscription_->remove();
    liveSecretsSubscription_->remove();
}

// fetchLogo accepts only an address that leads to exactly this path, so changing the path makes
// devices ignore logos stored under the old one.
QString StoreCloudConfigNotifier::logoObjectPath(const QString& storeId)
{
    return FirestoreRepository::kStoresCollection + u'/' + FirestoreRepository::storeSegment(storeId)
        + QStringLiteral("/config/logo");
}

// The name is fixed, so a newly fetched logo replaces the one before it. Throws when there is no
// documents folder; fetchLogo catches that and records it.
QString StoreCloudConfigNotifier::localLogoPath()
{
    const QString documents = platform::documentsDir();
    if (documents.isEmpty())
        throw Error(QStringLiteral("The documents folder could not be found, so the logo cannot be kept."));
    return documents + QStringLiteral("/branding_logo.png");
}

// Only the listener on the main document counts. The one on the secrets document is attached and
// removed along with it.
bool StoreCloudConfigNotifier::isListening() const { return liveSubscription_->isActive(); }

// Throws once the container is gone, so a task resumed during shutdown ends with an Error and not
// with a null dereference.
state::ProviderContainer& StoreCloudConfigNotifier::container() const
{
    if (!container_)
        throw Error(QStringLiteral("The application is shutting down."));
    return *container_;
}

FirestoreStoreConfigRepository StoreCloudConfigNotifier::configuration(const QString& storeId) const
{
    return FirestoreStoreConfigRepository(container().read(documentStoreProvider), storeId);
}

// ---- store id ----

QCoro::Task<std::optional<QString>> StoreCloudConfigNotifier::resolveStoreId()
{
    return accountStoreId(container());
}

// Resolves the id once and keeps it until stopLiveSync clears it. A look-up that found nothing is
// not kept, so the next call asks again.
QCoro::Task<std::optional<QString>> StoreCloudConfigNotifier::storeId()
{
    if (cachedStoreId_)
        co_return nonEmpty(cachedStoreId_);
    QPointer<StoreCloudConfigNotifier> self(this);
    const quint64 session = session_;
    const std::optional<QString> resolved = co_await resolveStoreId();
    // If live sync was stopped while the look-up ran, say session 3 became 4, the id may belong to
    // the account that left. It still goes to this caller but is not cached for later ones.
    if (self && resolved && session_ == session)
        cachedStoreId_ = resolved;
    co_return nonEmpty(resolved);
}

// ---- pushing ----

void StoreCloudConfigNotifier::pushPref(const QString& key, const QVariant& value)
{
    // A key without an entry in the settings table is silently ignored.
    if (const SettingEntry* entry = container().read(settingsTableProvider)->find(key))
        pushSetting(entry->row(), value);
}

// Returns before the write has happened; the outcome shows up in the state that sync keeps. A
// secret row also names its field in the second argument, which tells writeFields to treat it as a
// secret.
void StoreCloudConfigNotifier::pushSetting(const SettingRow& row, const QVariant& value)
{
    if (row.sharing != Sharing::Pushed)
        return;
    platform::startDetached(sync({{row.field, value}}, row.secret ? QStringList{row.field} : QStringList{}), kPushSource);
}

QCoro::Task<> StoreCloudConfigNotifier::syncConfig(QVariantMap fields) { return sync(std::move(fields), {}); }

// A failed write is caught here and reported, while a failure to resolve the store id passes on to
// whoever runs the task.
QCoro::Task<> StoreCloudConfigNotifier::sync(QVariantMap fields, QStringList secretFields)
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const std::optional<QString> id = co_await storeId();
    if (!self)
        co_return;
    // A missing id is kept as the last error only; it goes neither to the crash log nor to the
    // background failures.
    if (!id) {
        lastError_ = kNoStoreIdError;
        co_return;
    }
    std::optional<QString> failure;
    // Starts as true so that a write that throws gets past the check below and is reported. Only a
    // writeFields that returns false ends quietly, leaving the last error and the last push time
    // as they were.
    bool written = true;
    try {
        written = co_await writeFields(*id, StoreConfiguration::fromMap(fields), secretFields);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self || !written)
        co_return;
    // After a successful write the failure is empty, so this also clears an earlier error.
    lastError_ = failure;
    if (failure) {
        platform::CrashLog::record(*failure, QString(), kPushSource);
        container().notifier(backgroundFailuresProvider).report(kPushFailedPrefix + *failure);
    } else {
        lastPushAt_ = QDateTime::currentDateTime();
    }
}

void StoreCloudConfigNotifier::pushLocationRoles(const QVariantMap& roles)
{
    platform::startDetached(syncConfig({{StoreConfiguration::kLocationRoles, roles}}), kPushSource);
}

void StoreCloudConfigNotifier::pushPinnedTabs(const QString& json)
{
    platform::startDetached(syncConfig({{StoreConfiguration::kPinnedTabs, json}}), kPushSource);
}

void StoreCloudConfigNotifier::pushOAuthCredentials(const QString& clientId, const QString& clientSecret)
{
    using namespace kernel_settings;
    const QVariantMap fields{{kOAuthClientId.field, clientId}, {kOAuthClientSecret.field, clientSecret}};
    // Both values travel in one sync, but only the client secret is named as a secret field.
    platform::startDetached(sync(fields, {kOAuthClientSecret.field}), kPushSource);
}

// ---- live sync ----

void StoreCloudConfigNotifier::startLiveSync()
{
    // Two starts in quick succession can both pass this check, because the listener is attached
    // later; attachLiveSync checks again after its await.
    if (isListening())
        return;
    platform::startDetached(attachLiveSync(), kLiveSyncSource);
}

// Raising the session makes look-ups and attachments still under way drop their result. The cached
// id goes too, so the next start resolves it for the account then signed in.
void StoreCloudConfigNotifier::stopLiveSync()
{
    ++session_;
    liveSubscription_->remove();
    liveSecretsSubscription_->remove();
    liveStore_.reset();
    cachedStoreId_.reset();
}

QCoro::Task<> StoreCloudConfigNotifier::attachLiveSync()
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const quint64 session = session_;
    const std::optional<QString> id = co_await storeId();
    // Another start may have attached a listener meanwhile, or the account signed out.
    if (!self || !id || isListening() || session_ != session)
        co_return;
    const QString storeIdText = *id;
    const FirestoreStoreConfigRepository repository = configuration(storeIdText);
    // The callbacks can outlive the notifier, so they hold a guarded pointer and their own copy of
    // the store id.
    auto onSnapshot = [self, storeIdText](const StoreConfiguration& document, bool pendingWrites) {
        if (self)
            self->onSnapshot(storeIdText, document, pendingWrites);
    };
    auto onError = [self](const QString& message) {
        if (self)
            self->onListenError(message);
    };
    // The secrets listener comes first because isListening looks only at the main one. Both share
    // the error callback, so an error on either ends the two together.
    if (sharesSecrets()) {
        auto onSecrets = [self](const StoreConfiguration& secrets, bool pendingWrites) {
            if (self)
                self->onSecretsSnapshot(secrets, pendingWrites);
        };
        *liveSecretsSubscription_ = secretsDocument(storeIdText).listen(std::move(onSecrets), onError);
    }
    *liveSubscription_ = repository.listen(std::move(onSnapshot), std::move(onError));
    liveStore_ = container().read(documentStoreProvider);
}

void StoreCloudConfigNotifier::onSnapshot(
    const QString& storeId, const StoreConfiguration& document, bool pendingWrites)
{
    // A snapshot raised by this device's own write still carries it as pending.
    if (pendingWrites || document.isEmpty())
        return;
    // No secrets document is passed here: its changes come through the listener of its own, where
    // one is attached.
    platform::startDetached(apply(storeId, document), kApplySource);
}

// Unlike stopLiveSync, this keeps the session and the cached store id, since the account has not
// changed. Nothing here starts the listeners again.
void StoreCloudConfigNotifier::onListenError(const QString& message)
{
    platform::CrashLog::record(message, QString(), kLiveSyncSource);
    // The store has ended a listener: forget both, so the next start attaches anew.
    liveSubscription_->remove();
    liveSecretsSubscription_->remove();
    liveStore_.reset();
}

namespace {
// Hands the holders' shared values to the store configuration mirror. The mirror
// belongs to the container; a hook kept past it does nothing.
class MirrorPushHook : public ConfigPushHook {
public:
    explicit MirrorPushHook(const std::shared_ptr<StoreCloudConfigNotifier>& mirror) : mirror_(mirror) {}

    void pushSetting(const SettingRow& row, const QVariant& value) override
    {
        // The locked pointer keeps the mirror alive for the length of the call.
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
        if (const auto mirror = mirror_.lock())
            platform::startDetached(mirror->syncLogo(path), QStringLiteral("store-config-logo"));
    }

private:
    std::weak_ptr<StoreCloudConfigNotifier> mirror_;
};
} // namespace

const state::Provider<std::shared_ptr<ConfigPushHook>> configPushHookProvider(
    QStringLiteral("configPushHookProvider"), [](state::Ref& ref) -> std::shared_ptr<ConfigPushHook> {
        // The hook keeps only a weak reference, so it does not prolong the life of the mirror.
        return std::make_shared<MirrorPushHook>(ref.watch(storeCloudConfigNotifierProvider));
    });

} // namespace ravelin
