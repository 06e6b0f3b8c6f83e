/*
 * Sets up the signed-in account's organisation, either by claiming a store or by joining one with
 * an invite code. The two step functions do the work in sequence, returning a text for a refusal
 * they expect and throwing for everything else; `create` and `join` turn what is thrown into a
 * text to show. Documents for the account, the invite and the store's configuration tie the
 * account to its store. `completeSetup` is the last step of both, so it is reached only when all
 * the earlier ones have succeeded.
 */
#include "services/organisation_setup.h"

#include "platform/auth/auth_service.h"
#include "platform/document_store/document_store.h"
#include "providers/auth_provider.h"
#include "providers/branding_provider.h"
#include "providers/config_provider.h"
#include "providers/device_settings.h"
#include "providers/platform_providers.h"
#include "providers/store_cloud_config_notifier.h"
#include "repositories/firestore_repository.h"
#include "utils/invite_code.h"
#include "utils/store_url.h"

namespace ravelin {

namespace {

namespace field {
const QString storeId = QStringLiteral("storeId");
const QString role = QStringLiteral("role");
const QString email = QStringLiteral("email");
const QString createdBy = QStringLiteral("createdBy");
const QString createdAt = QStringLiteral("createdAt");
const QString inviteCode = QStringLiteral("inviteCode");
} // namespace field

const QString kAdmin = QStringLiteral("admin");
const QString kStaff = QStringLiteral("staff");

QString membershipPath(const QString& uid) { return QStringLiteral("users/") + uid; }
QString invitePath(const QString& code) { return QStringLiteral("invites/") + code; }
// The configuration is the single document `main` in the `_config` collection below the store's
// own document.
QString configPath(const QString& storeId)
{
    return FirestoreRepository::kStoresCollection + u'/' + storeId + QStringLiteral("/_config/main");
}

// Only a value stored as text counts. A missing field or one of another type gives an empty
// string, where `toString` alone would turn the number 12 into "12".
QString textField(const platform::DocumentSnapshot& doc, const QString& name)
{
    const QVariant value = doc.data.value(name);
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}

// Returns a copy, so the steps keep working for the same account across their awaits. Throws when
// nobody is signed in.
platform::AuthUser signedInAccount(state::ProviderContainer& container)
{
    const auto user = container.read(authServiceProvider)->currentUser();
    if (!user)
        throw Error(QStringLiteral("Not signed in."));
    return *user;
}

QCoro::Task<std::optional<QString>> createSteps(state::ProviderContainer& container, OrganisationForm form)
{
    const platform::AuthUser account = signedInAccount(container);
    const QString address = normaliseStoreUrl(form.storeUrl.trimmed());
    // Takes the address as typed, since `storeIdForAddress` trims and normalises it itself.
    const QString storeId = OrganisationSetup::storeIdForAddress(form.storeUrl);
    if (storeId.isEmpty())
        throw Error(QStringLiteral("The store URL names no store."));
    const QString code = generateInviteCode();
    const auto documents = container.read(documentStoreProvider);

    const platform::DocumentSnapshot config = co_await documents->get(configPath(storeId));
    const platform::DocumentSnapshot membership = co_await documents->get(membershipPath(account.uid));
    // Both fields must match: a staff member of this store, or an administrator of another, is
    // refused like a stranger.
    const bool ownRetry = membership.exists && textField(membership, field::storeId) == storeId
        && textField(membership, field::role) == kAdmin;
    if (config.exists && !ownRetry)
        co_return OrganisationSetup::kAlreadySetUp;

    // This device's secrets are saved before anything is written to the store: a save
    // that fails then leaves no membership or configuration behind, and a retry starts
    // clean.
    co_await container.notifier(configProvider).save(form.accessToken.trimmed(), address);
    // The key is optional; an empty field saves nothing.
    if (const QString key = form.anthropicKey.trimmed(); !key.isEmpty())
        co_await container.notifier(configProvider).saveAnthropicKey(key);

    // Membership, invite and configuration go in one commit, so a store is not claimed without its
    // administrator or its code. The invite's time is set by the server, not by this device's
    // clock.
    platform::WriteBatch batch;
    batch.set(membershipPath(account.uid), {{field::storeId, storeId}, {field::role, kAdmin}, {field::email, account.email}});
    batch.set(invitePath(code), {{field::storeId, storeId}, {field::createdBy, account.uid},
                                    {field::createdAt, platform::FieldValue::serverTimestamp()}});
    // An existing configuration gets this far only on the account's own retry, so it is updated to
    // name the new code.
    if (config.exists) {
        batch.update(configPath(storeId), {{field::inviteCode, code}});
        // The earlier code's shape is checked before it becomes part of a path, and a code equal
        // to the new one is kept, as this batch has just written its invite.
        const QString earlier = textField(config, field::inviteCode);
        if (earlier != code && isInviteCodeShape(earlier))
            batch.remove(invitePath(earlier));
    } else {
        // Creating the configuration document claims the store: of two accounts
        // creating it at once, the second fails here.
        batch.create(configPath(storeId), {{field::inviteCode, code}});
    }
    co_await documents->commit(std::move(batch));

    // Settings on this device change only after the commit, so a refused claim leaves the branding
    // and VAT number as they were.
    BrandingChange branding;
    branding.shopName = form.businessName.trimmed();
    container.notifier(brandingProvider).set(branding);
    if (const QString vat = form.vatNumber.trimmed(); !vat.isEmpty())
        container.notifier(vatNumberProvider).set(vat);
    const auto mirror = container.read(storeCloudConfigNotifierProvider);
    // If the upload throws, the store is already claimed but setup is not completed. Running
    // `create` again then finds the membership with the admin role and goes through as a retry.
    co_await mirror->upload();
    container.notifier(authNotifierProvider).completeSetup();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> joinSteps(state::ProviderContainer& container, QString typed)
{
    // Typing " abc " gives "ABC", so neither case nor stray spaces matter.
    const QString code = typed.trimmed().toUpper();
    const platform::AuthUser account = signedInAccount(container);
    // Only codes of A–Z and 0–9 are ever issued; anything else is no code, and is
    // never used as a document path.
    if (!isInviteCodeShape(code))
        co_return OrganisationSetup::kInvalidCode;
    const auto documents = container.read(documentStoreProvider);
    const platform::DocumentSnapshot invite = co_await documents->get(invitePath(code));
    if (!invite.exists)
        co_return OrganisationSetup::kInvalidCode;
    const QString storeId = textField(invite, field::storeId);
    // The id becomes part of a path: one with a slash, such as "a/b", would lead to a document at
    // another depth.
    if (storeId.isEmpty() || storeId.contains(u'/'))
        throw Error(QStringLiteral("The invite names no store."));
    // Looked up before the membership is written, so a store without a configuration gains no
    // member.
    const platform::DocumentSnapshot config = co_await documents->get(configPath(storeId));
    if (!config.exists)
        co_return OrganisationSetup::kNoConfiguration;
    const QVariantMap membership{{field::storeId, storeId}, {field::role, kStaff}, {field::email, account.email}};
    co_await documents->set(membershipPath(account.uid), membership);
    const auto mirror = container.read(storeCloudConfigNotifierProvider);
    // A failed pull leaves the membership in place but setup not completed; joining again with the
    // code writes the same membership and pulls once more.
    co_await mirror->pull();
    container.notifier(authNotifierProvider).completeSetup();
    co_return std::nullopt;
}

} // namespace

QString OrganisationSetup::storeIdForAddress(const QString& typed)
{
    return FirestoreRepository::sanitiseStoreId(normaliseStoreUrl(typed.trimmed()));
}

QCoro::Task<std::optional<QString>> OrganisationSetup::create(state::ProviderContainer& container, OrganisationForm form)
{
    try {
        co_return co_await createSteps(container, std::move(form));
    } catch (const platform::WritePreconditionError& e) {
        // Another account may create the configuration between the read in `createSteps` and its
        // commit. The user then sees the same text as when the read had found it.
        if (e.reason() == platform::WritePreconditionError::Reason::AlreadyExists)
            co_return kAlreadySetUp;
        co_return QStringLiteral("Setup failed: ") + e.message();
    } catch (...) {
        co_return QStringLiteral("Setup failed: ") + errorMessage(std::current_exception());
    }
}

// Texts returned by `joinSteps` are shown as they are; only thrown errors get the "Join failed"
// prefix.
QCoro::Task<std::optional<QString>> OrganisationSetup::join(state::ProviderContainer& container, QString code)
{
    try {
        co_return co_await joinSteps(container, std::move(code));
    } catch (...) {
        co_return QStringLiteral("Join failed: ") + errorMessage(std::current_exception());
    }
}

} // namespace ravelin
