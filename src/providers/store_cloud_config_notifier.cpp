#include "providers/store_cloud_config_notifier.h"

#include "platform/auth/auth_service.h"
#include "platform/background.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/document_store/document_path.h"
#include "platform/document_store/document_store.h"
#include "platform/error.h"
#include "platform/file_storage/file_storage.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "providers/branding_provider.h"
#include "providers/config_provider.h"
#include "providers/device_settings.h"
#include "providers/location_roles_provider.h"
#include "providers/platform_providers.h"
#include "providers/prices_api_key_provider.h"
#include "providers/shop_hours_provider.h"
#include "providers/store_cloud_config_fields.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>

namespace ravelin {

using platform::CrashLog;
using platform::DocumentSnapshot;

const state::Provider<std::shared_ptr<StoreCloudConfigNotifier>> storeCloudConfigNotifierProvider(
    QStringLiteral("storeCloudConfigNotifierProvider"),
    [](state::Ref& ref) { return std::make_shared<StoreCloudConfigNotifier>(ref.container()); });

namespace {

const QString kPushSource = QStringLiteral("store-config-push");
const QString kLiveSyncSource = QStringLiteral("store-config-live-sync");
const QString kApplySource = QStringLiteral("store-config-apply");
const QString kLogoSource = QStringLiteral("store-config-logo");
const QString kUploadSource = QStringLiteral("store-config-upload");

const QString kLocationRolesField = QStringLiteral("locationRoles");
const QString kPinnedTabsField = QStringLiteral("pinnedTabs");
const QString kOAuthClientIdField = QStringLiteral("oauthClientId");
const QString kOAuthClientSecretField = QStringLiteral("oauthClientSecret");
const QString kShopHoursField = QStringLiteral("shopHours");
const QString kLogoUrlField = QStringLiteral("logoUrl");
const QString kSyncTestField = QStringLiteral("_syncTest");
const QString kStoreIdField = QStringLiteral("storeId");

std::optional<QString> nonEmpty(const std::optional<QString>& id)
{
    return id && !id->isEmpty() ? id : std::nullopt;
}

const QString kTabPrefsBox = QStringLiteral("tab_prefs");
const QString kPinnedTabsKey = QStringLiteral("pinned_tabs");
const QString kOpenTabsKey = QStringLiteral("open_tabs");

bool isAbsentOrEmptyText(const QVariant& v) { return !v.isValid() || (isText(v) && v.toString().isEmpty()); }

// The store id as a path segment; one holding "/" would address another document.
const QString& storeSegment(const QString& storeId)
{
    if (storeId.contains(u'/'))
        throw Error(QStringLiteral("The store id \"%1\" cannot name a store.").arg(storeId));
    return storeId;
}

// The text of a value read back from the document, as the self-test reports it.
QString shownValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    return v.toString();
}

} // namespace

StoreCloudConfigNotifier::StoreCloudConfigNotifier(state::ProviderContainer& container)
    : container_(&container), liveSubscription_(std::make_unique<platform::ListenerRegistration>())
{
}

StoreCloudConfigNotifier::~StoreCloudConfigNotifier() { liveSubscription_->remove(); }

QString StoreCloudConfigNotifier::logoObjectPath(const QString& storeId)
{
    return QStringLiteral("stores/") + storeSegment(storeId) + QStringLiteral("/config/logo");
}

QString StoreCloudConfigNotifier::localLogoPath()
{
    const QString documents = platform::documentsDir();
    if (documents.isEmpty())
        throw Error(QStringLiteral("The documents folder could not be found, so the logo cannot be kept."));
    return documents + QStringLiteral("/branding_logo.png");
}

bool StoreCloudConfigNotifier::isListening() const { return liveSubscription_->isActive(); }

state::ProviderContainer& StoreCloudConfigNotifier::container() const
{
    if (!container_)
        throw Error(QStringLiteral("The application is shutting down."));
    return *container_;
}

// ---- store id ----

QCoro::Task<std::optional<QString>> StoreCloudConfigNotifier::resolveStoreId()
{
    const auto auth = container().read(authServiceProvider);
    const auto user = auth->currentUser();
    if (!user)
        co_return std::nullopt;
    const auto documents = container().read(documentStoreProvider);
    const DocumentSnapshot account = co_await documents->get(QStringLiteral("users/") + user->uid);
    const QVariant storeId = account.data.value(kStoreIdField);
    if (!account.exists || !isText(storeId))
        co_return std::nullopt;
    co_return storeId.toString();
}

QCoro::Task<std::optional<QString>> StoreCloudConfigNotifier::storeId()
{
    if (cachedStoreId_)
        co_return nonEmpty(cachedStoreId_);
    QPointer<StoreCloudConfigNotifier> self(this);
    const quint64 session = session_;
    const std::optional<QString> resolved = co_await resolveStoreId();
    if (self && resolved && session_ == session)
        cachedStoreId_ = resolved;
    co_return nonEmpty(resolved);
}

QString StoreCloudConfigNotifier::mainDoc(const QString& storeId)
{
    const QString path = QStringLiteral("stores/") + storeSegment(storeId) + QStringLiteral("/_config/main");
    platform::DocumentPath::requireDocument(path);
    return path;
}

// ---- pushing ----

void StoreCloudConfigNotifier::pushPref(const QString& key, const QVariant& value)
{
    const auto field = syncedCloudField(key);
    if (!field)
        return;
    platform::startDetached(syncConfig({{*field, value}}), kPushSource);
}

QCoro::Task<> StoreCloudConfigNotifier::syncConfig(QVariantMap fields)
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const std::optional<QString> id = co_await storeId();
    if (!self)
        co_return;
    if (!id) {
        lastError_ = kNoStoreIdError;
        co_return;
    }
    std::optional<QString> failure;
    try {
        const auto documents = container().read(documentStoreProvider);
        co_await documents->mergeFields(mainDoc(*id), fields, fields.keys());
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    lastError_ = failure;
    if (!failure)
        lastPushAt_ = QDateTime::currentDateTime();
}

void StoreCloudConfigNotifier::pushLocationRoles(const QVariantMap& roles)
{
    platform::startDetached(syncConfig({{kLocationRolesField, roles}}), kPushSource);
}

void StoreCloudConfigNotifier::pushPinnedTabs(const QString& json)
{
    platform::startDetached(syncConfig({{kPinnedTabsField, json}}), kPushSource);
}

void StoreCloudConfigNotifier::pushOAuthCredentials(const QString& clientId, const QString& clientSecret)
{
    platform::startDetached(
        syncConfig({{kOAuthClientIdField, clientId}, {kOAuthClientSecretField, clientSecret}}), kPushSource);
}

// ---- live sync ----

void StoreCloudConfigNotifier::startLiveSync()
{
    if (isListening())
        return;
    platform::startDetached(attachLiveSync(), kLiveSyncSource);
}

void StoreCloudConfigNotifier::stopLiveSync()
{
    ++session_;
    liveSubscription_->remove();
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
    const QString path = mainDoc(*id);
    const QString storeIdText = *id;
    liveStore_ = container().read(documentStoreProvider);
    *liveSubscription_ = liveStore_->listen(
        path,
        [self, storeIdText](const DocumentSnapshot& snapshot) {
            if (self)
                self->onSnapshot(storeIdText, snapshot);
        },
        [self](const QString& message) {
            if (self)
                self->onListenError(message);
        });
}

void StoreCloudConfigNotifier::onSnapshot(const QString& storeId, const DocumentSnapshot& snapshot)
{
    // A snapshot raised by this device's own write still carries it as pending.
    if (snapshot.metadata.hasPendingWrites || !snapshot.exists || snapshot.data.isEmpty())
        return;
    platform::startDetached(apply(storeId, snapshot.data), kApplySource);
}

void StoreCloudConfigNotifier::onListenError(const QString& message)
{
    CrashLog::record(message, QString(), kLiveSyncSource);
    // The store has ended the listener: forget it, so the next start attaches anew.
    liveSubscription_->remove();
    liveStore_.reset();
}

// ---- applying the document ----

QCoro::Task<> StoreCloudConfigNotifier::apply(QString storeId, QVariantMap data)
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const auto prefs = container().read(preferencesProvider);
    const auto secrets = container().read(secureStoreProvider);
    // A value of another kind, an empty text or null never changes the device's copy.
    for (const CloudConfigField& row : kCloudConfigFields) {
        const QVariant value = data.value(row.field);
        if (!appliesTo(row, value))
            continue;
        if (row.copy == DeviceCopy::SecureStore) {
            co_await secrets->write(row.prefKey, value.toString());
            if (!self)
                co_return;
        } else {
            storePreference(*prefs, row, value);
        }
    }

    if (const auto hours = data.constFind(kShopHoursField); hours != data.constEnd()) {
        if (hours->typeId() != QMetaType::QVariantMap)
            throw Error(QStringLiteral("The store configuration's shopHours is not a map."));
        const QVariantMap entries = hours->toMap();
        for (int day = 1; day <= 7; ++day) {
            const QVariant open = entries.value(shopHoursEntry(day, u"open"));
            const QVariant start = entries.value(shopHoursEntry(day, u"start"));
            const QVariant end = entries.value(shopHoursEntry(day, u"end"));
            if (open.typeId() == QMetaType::Bool)
                prefs->setBool(ShopHoursConfigNotifier::openKey(day), open.toBool());
            if (isInteger(start))
                prefs->setInt(ShopHoursConfigNotifier::startKey(day), start.toLongLong());
            if (isInteger(end))
                prefs->setInt(ShopHoursConfigNotifier::endKey(day), end.toLongLong());
        }
    }

    if (const auto roles = data.constFind(kLocationRolesField); roles != data.constEnd()) {
        if (roles->typeId() != QMetaType::QVariantMap)
            throw Error(QStringLiteral("The store configuration's locationRoles is not a map."));
        prefs->setString(LocationRolesNotifier::kPreferenceKey, QString::fromUtf8(locationRolesJson(roles->toMap())));
    }

    if (const auto pinned = data.constFind(kPinnedTabsField); pinned != data.constEnd()) {
        if (!isText(*pinned))
            throw Error(QStringLiteral("The store configuration's pinnedTabs is not a text."));
        if (const QString text = pinned->toString(); !text.isEmpty())
            adoptPinnedTabs(text);
    }

    if (const auto logo = data.constFind(kLogoUrlField); logo != data.constEnd()) {
        if (!isText(*logo))
            throw Error(QStringLiteral("The store configuration's logoUrl is not a text."));
        if (const QString address = logo->toString(); !address.isEmpty()) {
            co_await fetchLogo(storeId, address);
            if (!self)
                co_return;
        }
    }

    invalidateReaders();
}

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
        auto save = [bytes, target] {
            if (QImage::fromData(bytes).isNull())
                throw Error(QStringLiteral("The store's logo is not an image; the local logo was kept."));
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
        platform::Box tabs = container().read(boxStoreProvider)->box(kTabPrefsBox);
        if (isAbsentOrEmptyText(tabs.get(kPinnedTabsKey)) && isAbsentOrEmptyText(tabs.get(kOpenTabsKey)))
            tabs.put(kPinnedTabsKey, json);
    } catch (const platform::BoxError& e) {
        CrashLog::record(errorMessage(e), QString(), kApplySource);
    }
}

QString StoreCloudConfigNotifier::sharedPinnedTabs() const
{
    try {
        const QVariant pinned = container().read(boxStoreProvider)->box(kTabPrefsBox).get(kPinnedTabsKey);
        return isText(pinned) ? pinned.toString() : QString();
    } catch (const platform::BoxError& e) {
        CrashLog::record(errorMessage(e), QString(), kUploadSource);
        return {};
    }
}

void StoreCloudConfigNotifier::invalidateReaders()
{
    state::ProviderContainer& c = container();
    c.invalidate(configProvider);
    c.invalidate(brandingProvider);
    c.invalidate(vatNumberProvider);
    c.invalidate(businessAddressProvider);
    c.invalidate(barTabModeProvider);
    c.invalidate(barLocationIdProvider);
    c.invalidate(barMenuPaperSizeProvider);
    c.invalidate(shopLocationIdProvider);
    c.invalidate(locationRolesProvider);
    c.invalidate(salesMonitorIntervalProvider);
    c.invalidate(salesMonitorOutOfHoursIntervalProvider);
    c.invalidate(salesMonitorLookbackProvider);
    c.invalidate(salesMonitorHide5clProvider);
    c.invalidate(salesAlertReminderIntervalProvider);
    c.invalidate(salesAlertReminderMaxCountProvider);
    c.invalidate(productAutoRefreshHoursProvider);
    c.invalidate(shopHoursConfigProvider);
    c.invalidate(pricesApiKeyProvider);
    c.invalidate(showDraftProductsProvider);
    c.invalidate(showArchivedProductsProvider);
    c.invalidate(showUnlistedProductsProvider);
    c.invalidate(cycleCountDefaultProvider);
    c.invalidate(showCostAndPriceProvider);
    c.invalidate(noAutoIncrementOnScanProvider);
    c.invalidate(sortCsvByScanOrderProvider);
    c.invalidate(disableBeepProvider);
    c.invalidate(disableHidScannerProvider);
    c.invalidate(stockTakeNotificationEmailsProvider);
    c.invalidate(tipPromptEnabledProvider);
    c.invalidate(loyaltyEarnRateProvider);
    c.invalidate(stripeLocationIdProvider);
    c.invalidate(stripeFeePercentProvider);
    c.invalidate(stripePerTransactionPenceFeeProvider);
    c.invalidate(posThermalReceiptProvider);
}

// ---- uploading ----

QCoro::Task<> StoreCloudConfigNotifier::upload()
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const std::optional<QString> resolved = nonEmpty(co_await resolveStoreId());
    if (!self || !resolved)
        co_return;
    const QString id = *resolved;
    const auto prefs = container().read(preferencesProvider);
    const auto secrets = container().read(secureStoreProvider);

    QVariantMap fields;
    for (const CloudConfigField& row : kCloudConfigFields) {
        std::optional<QVariant> held;
        if (row.copy == DeviceCopy::SecureStore) {
            const std::optional<QString> secret = co_await secrets->read(row.prefKey);
            if (!self)
                co_return;
            if (secret && (row.uploadWhenAbsent || !secret->isEmpty()))
                held = *secret;
        } else {
            held = preferenceValue(*prefs, row);
        }
        if (held)
            fields.insert(row.field, *held);
        else if (row.uploadWhenAbsent)
            fields.insert(row.field, uploadDefault(row));
    }

    // Hours entries are named one by one, so entries this device never stored keep
    // what another device uploaded; every other field is replaced whole.
    QStringList mask = fields.keys();
    QVariantMap hours;
    for (int day = 1; day <= 7; ++day) {
        if (const auto open = prefs->getBool(ShopHoursConfigNotifier::openKey(day)))
            hours.insert(shopHoursEntry(day, u"open"), *open);
        if (const auto start = prefs->getInt(ShopHoursConfigNotifier::startKey(day)))
            hours.insert(shopHoursEntry(day, u"start"), *start);
        if (const auto end = prefs->getInt(ShopHoursConfigNotifier::endKey(day)))
            hours.insert(shopHoursEntry(day, u"end"), *end);
    }
    if (!hours.isEmpty()) {
        fields.insert(kShopHoursField, hours);
        for (const QString& entry : hours.keys())
            mask << kShopHoursField + u'.' + entry;
    }

    if (const auto roles = locationRolesMap(prefs->getString(LocationRolesNotifier::kPreferenceKey))) {
        fields.insert(kLocationRolesField, *roles);
        mask << kLocationRolesField;
    }

    fields.insert(kPinnedTabsField, sharedPinnedTabs());
    mask << kPinnedTabsField;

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
        if (address) {
            fields.insert(kLogoUrlField, *address);
            mask << kLogoUrlField;
        }
    }

    const auto documents = container().read(documentStoreProvider);
    co_await documents->mergeFields(mainDoc(id), fields, mask);
}

QCoro::Task<> StoreCloudConfigNotifier::syncLogo(std::optional<QString> path)
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const std::optional<QString> id = co_await storeId();
    if (!self || !id)
        co_return;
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
    fields.insert(kLogoUrlField, address);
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
    auto read = [filePath]() -> std::optional<Logo> {
        QFile file(filePath);
        if (!file.exists())
            return std::nullopt;
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Could not read the logo file %1: %2")
                            .arg(QDir::toNativeSeparators(filePath), file.errorString()));
        Logo logo{file.readAll(), {}};
        logo.contentType = QMimeDatabase().mimeTypeForData(logo.bytes).name();
        return logo;
    };
    const std::optional<Logo> logo = co_await platform::runInBackground(std::move(read));
    if (!self || !logo)
        co_return std::nullopt;
    const auto files = container().read(fileStorageProvider);
    co_await files->upload(objectPath, logo->bytes, logo->contentType);
    const QUrl address = co_await files->downloadUrl(objectPath);
    co_return address.toString(QUrl::FullyEncoded);
}

// ---- pull and self-test ----

QCoro::Task<> StoreCloudConfigNotifier::pull()
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const std::optional<QString> id = co_await storeId();
    if (!self || !id)
        co_return;
    const auto documents = container().read(documentStoreProvider);
    const DocumentSnapshot snapshot = co_await documents->get(mainDoc(*id));
    if (!self || !snapshot.exists)
        co_return;
    co_await apply(*id, snapshot.data);
}

QCoro::Task<QString> StoreCloudConfigNotifier::runSelfTest()
{
    QPointer<StoreCloudConfigNotifier> self(this);
    const auto user = container().read(authServiceProvider)->currentUser();
    QStringList lines;
    lines << QStringLiteral("Firebase user: ") + (user ? user->uid : QStringLiteral("(NOT signed in)"));
    const std::optional<QString> id = co_await storeId();
    if (!self)
        throw Error(QStringLiteral("The application is shutting down."));
    lines << QStringLiteral("Store ID: ") + id.value_or(QStringLiteral("(none)"));
    lines << QStringLiteral("Live listener attached: ")
                 + (isListening() ? QStringLiteral("yes") : QStringLiteral("NO"));
    QString lastPush = QStringLiteral("Last auto-push: ")
                       + (lastPushAt_ ? lastPushAt_->toString(Qt::ISODateWithMs) : QStringLiteral("never"));
    if (lastError_)
        lastPush += QStringLiteral("  ERROR: ") + *lastError_;
    lines << lastPush;

    if (!id) {
        lines << QStringLiteral("\n❌ No store ID — nothing can sync. This user is not linked to a store.");
        co_return lines.join(u'\n') + u'\n';
    }

    const auto documents = container().read(documentStoreProvider);
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    std::optional<QString> writeFailure;
    QVariantMap stampField;
    stampField.insert(kSyncTestField, stamp);
    try {
        co_await documents->mergeFields(mainDoc(*id), stampField, stampField.keys());
    } catch (...) {
        writeFailure = errorMessage(std::current_exception());
    }
    if (writeFailure) {
        lines << QStringLiteral("\n❌ Write FAILED: ") + *writeFailure;
        co_return lines.join(u'\n') + u'\n';
    }
    lines << QStringLiteral("\n✅ Write to cloud OK");

    std::optional<QVariant> readBack;
    QString readFailure;
    try {
        const DocumentSnapshot snapshot = co_await documents->get(mainDoc(*id));
        readBack = snapshot.data.value(kSyncTestField);
    } catch (...) {
        readFailure = errorMessage(std::current_exception());
    }
    if (!readBack)
        lines << QStringLiteral("❌ Read FAILED: ") + readFailure;
    else if (isText(*readBack) && readBack->toString() == stamp)
        lines << QStringLiteral("✅ Read-back OK — this device can push and pull.");
    else
        lines << QStringLiteral("❌ Read-back mismatch (got: ") + shownValue(*readBack) + u')';

    if (!self || !isListening())
        lines << QStringLiteral(
            "\n⚠ Live listener is NOT attached, so changes from other devices will not arrive automatically "
            "until this is fixed.");
    co_return lines.join(u'\n') + u'\n';
}

} // namespace ravelin
