/*
 * Runs the steps that create an organisation, join one by invite code, or replace its invite code.
 * createSteps() and joinSteps() do the work and throw on failure, while create() and join() turn
 * those exceptions into text to show. Both finish with completeSetup(), reached only when the
 * steps before it have succeeded. Writes that must stand or fall together go into one WriteBatch.
 * renewInviteCode() lets its exceptions reach the caller.
 */
#include "providers/accounts/organisation_setup.h"

#include "platform/auth/auth_service.h"
#include "platform/document_store/document_store.h"
#include "providers/auth_provider.h"
#include "providers/branding_provider.h"
#include "providers/config_provider.h"
#include "providers/device_providers.h"
#include "providers/kernel_settings.h"
#include "providers/membership_repository_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_cloud_config_notifier.h"
#include "repositories/accounts/firestore_invite_repository.h"
#include "repositories/firestore_membership_repository.h"
#include "repositories/firestore_store_config_repository.h"
#include "utils/accounts/invite_code.h"
#include "utils/store_url.h"

namespace ravelin {

namespace {

platform::AuthUser signedInAccount(state::ProviderContainer& container)
{
    const auto user = container.read(authServiceProvider)->currentUser();
    if (!user)
        throw Error(QStringLiteral("Not signed in."));
    return *user;
}

// The container is held by reference across the suspensions, so it must outlive the task; the form
// is owned by the coroutine.
QCoro::Task<std::optional<QString>> createSteps(state::ProviderContainer& container, OrganisationForm form)
{
    const platform::AuthUser account = signedInAccount(container);
    const QString address = normaliseStoreUrl(form.storeUrl.trimmed());
    const QString storeId = OrganisationSetup::storeIdForAddress(form.storeUrl);
    if (storeId.isEmpty())
        throw Error(QStringLiteral("The store URL names no store."));
    const QString code = generateInviteCode();
    const auto documents = container.read(documentStoreProvider);
    const auto memberships = container.read(membershipRepositoryProvider);
    const FirestoreStoreConfigRepository configuration(documents, storeId);

    const std::optional<StoreConfiguration> config = co_await configuration.read();
    const std::optional<StoreMembership> current = co_await memberships->membership(account.uid);
    // True only for an administrator of this same store. A staff member, or an administrator of
    // another store, is refused below once a configuration exists.
    const bool ownRetry = current && current->storeId == storeId && current->role == StoreMembership::kAdmin;
    if (config && !ownRetry)
        co_return OrganisationSetup::kAlreadySetUp;

    // This device's secrets are saved before anything is written to the store: a save
    // that fails then leaves no membership or configuration behind, and a retry starts
    // clean.
    co_await container.notifier(configProvider).save(form.accessToken.trimmed(), address);
    // A blank key is skipped, so one saved earlier on this device is left alone.
    if (const QString key = form.anthropicKey.trimmed(); !key.isEmpty())
        co_await container.notifier(configProvider).saveAnthropicKey(key);

    platform::WriteBatch batch;
    const StoreMembership membership{storeId, StoreMembership::kAdmin, account.email};
    memberships->save(batch, account.uid, membership);
    const FirestoreInviteRepository invites(documents);
    invites.save(batch, code, StoreInvite::issue(storeId, account.uid, container.read(clockProvider)()));
    StoreConfiguration issued;
    issued.setInviteCode(code);
    // A retry finds the configuration its earlier attempt made, so it only updates the code; a
    // create would fail on the existing document.
    if (config) {
        configuration.update(batch, issued);
        const QString earlier = config->inviteCode();
        // If the same code was drawn again, removing it would delete the invite saved in this very
        // batch. The shape test keeps malformed text from being used as a document path.
        if (earlier != code && isInviteCodeShape(earlier))
            invites.remove(batch, earlier);
    } else {
        // Creating the configuration document claims the store: of two accounts
        // creating it at once, the second fails here.
        configuration.create(batch, issued);
    }
    // Membership, invite and configuration are committed together. The settings below are touched
    // only after this succeeds, so a refused claim leaves them unchanged.
    co_await documents->commit(std::move(batch));

    BrandingChange branding;
    branding.shopName = form.businessName.trimmed();
    container.notifier(brandingProvider).set(branding);
    if (const QString vat = form.vatNumber.trimmed(); !vat.isEmpty())
        container.notifier(vatNumberProvider).set(vat);
    const auto mirror = container.read(storeCloudConfigNotifierProvider);
    // If the upload throws, setup is not completed, but the membership is already stored, so
    // running the form again passes as ownRetry.
    co_await mirror->upload();
    container.notifier(authNotifierProvider).completeSetup();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> joinSteps(state::ProviderContainer& container, QString typed)
{
    // Typed as " ab12cd ", the code becomes "AB12CD" before its shape is checked.
    const QString code = typed.trimmed().toUpper();
    const platform::AuthUser account = signedInAccount(container);
    // Only codes of A–Z and 0–9 are ever issued; anything else is no code, and is
    // never used as a document path.
    if (!isInviteCodeShape(code))
        co_return OrganisationSetup::kInvalidCode;
    const auto documents = container.read(documentStoreProvider);
    const std::optional<StoreInvite> invitation = co_await FirestoreInviteRepository(documents).invite(code);
    // A store id holding "/" would address another store's documents.
    if (!invitation || invitation->storeId.contains(u'/'))
        co_return OrganisationSetup::kInvalidCode;
    const QString storeId = invitation->storeId;
    if (storeId.isEmpty())
        throw Error(QStringLiteral("The invite names no store."));
    // Checked before the membership is written, so an expired code leaves no trace on the account.
    if (invitation->isExpiredAt(container.read(clockProvider)()))
        co_return OrganisationSetup::kExpiredCode;
    // Only a member may read the store's configuration, so the membership comes first
    // and is taken back when the store turns out to have none.
    const auto memberships = container.read(membershipRepositoryProvider);
    const StoreMembership membership{storeId, StoreMembership::kStaff, account.email, code};
    co_await memberships->save(account.uid, membership);
    const FirestoreStoreConfigRepository configuration(documents, storeId);
    const std::optional<StoreConfiguration> config = co_await configuration.read();
    if (!config) {
        co_await memberships->remove(account.uid);
        co_return OrganisationSetup::kNoConfiguration;
    }
    const auto mirror = container.read(storeCloudConfigNotifierProvider);
    // The shared configuration is awaited before setup completes, so the account does not count as
    // signed in without it.
    co_await mirror->pull();
    container.notifier(authNotifierProvider).completeSetup();
    co_return std::nullopt;
}

// Six symbols of 36 give over two billion codes: a clash with a live code is rare, and
// a few draws always find a free one in practice.
constexpr int kCodeDraws = 8;

} // namespace

// Reads the configuration and its earlier invite once, then tries a new batch per drawn code until
// one commits. The caller gets the code only after the commit.
QCoro::Task<QString> OrganisationSetup::renewInviteCode(
    state::ProviderContainer& container, QString storeId, std::function<QString()> draw)
{
    const platform::AuthUser account = signedInAccount(container);
    const auto documents = container.read(documentStoreProvider);
    const FirestoreStoreConfigRepository configuration(documents, storeId);
    const FirestoreInviteRepository invites(documents);
    const std::optional<StoreConfiguration> config = co_await configuration.read();
    if (!config)
        throw Error(QStringLiteral("The store's configuration was not found."));
    const QString earlier = config->inviteCode();
    std::optional<StoreInvite> earlierInvite;
    if (isInviteCodeShape(earlier))
        earlierInvite = co_await invites.invite(earlier);
    // The configuration may name a code whose invite is gone or now leads to another store; that
    // invite must not be removed.
    const bool withdraw = earlierInvite && earlierInvite->storeId == storeId;

    for (int attempt = 0; attempt < kCodeDraws; ++attempt) {
        const QString code = draw();
        // Drawing the current code again uses up one of the tries; keeping it would renew nothing.
        if (code == earlier)
            continue;
        // Commit takes the batch by move, so each try fills a fresh one.
        platform::WriteBatch batch;
        StoreConfiguration issued;
        issued.setInviteCode(code);
        configuration.update(batch, issued);
        // Create, unlike save, makes the commit fail when the code is taken. The configuration
        // update is in the same batch, so the earlier code then stays in force.
        invites.create(batch, code, StoreInvite::issue(storeId, account.uid, container.read(clockProvider)()));
        if (withdraw)
            invites.remove(batch, earlier);
        try {
            co_await documents->commit(std::move(batch));
            co_return code;
        } catch (const platform::WritePreconditionError& e) {
            // The code is taken; anything else (no configuration) is the failure.
            if (e.reason() != platform::WritePreconditionError::Reason::AlreadyExists)
                throw;
        }
    }
    // Reached only when all eight draws gave the current code or one already taken.
    throw Error(QStringLiteral("No free invite code was found. Please try again."));
}

QString OrganisationSetup::storeIdForAddress(const QString& typed)
{
    return FirestoreRepository::sanitiseStoreId(normaliseStoreUrl(typed.trimmed()));
}

bool OrganisationSetup::isStoreAddress(const QString& typed)
{
    // Typing "myshop" fails on the missing dot, before a store id is derived.
    return typed.contains(u'.') && !storeIdForAddress(typed).isEmpty();
}

QCoro::Task<std::optional<QString>> OrganisationSetup::create(state::ProviderContainer& container, OrganisationForm form)
{
    try {
        // The await must stay inside the try, since that is where an exception from the steps is
        // rethrown.
        co_return co_await createSteps(container, std::move(form));
    } catch (const platform::WritePreconditionError& e) {
        // Another account created the configuration between our read and our commit, so the answer
        // is the same as when the read finds one.
        if (e.reason() == platform::WritePreconditionError::Reason::AlreadyExists)
            co_return kAlreadySetUp;
        co_return QStringLiteral("Setup failed: ") + e.message();
    } catch (...) {
        co_return QStringLiteral("Setup failed: ") + errorMessage(std::current_exception());
    }
}

QCoro::Task<std::optional<QString>> OrganisationSetup::join(state::ProviderContainer& container, QString code)
{
    try {
        co_return co_await joinSteps(container, std::move(code));
    } catch (...) {
        co_return QStringLiteral("Join failed: ") + errorMessage(std::current_exception());
    }
}

} // namespace ravelin
