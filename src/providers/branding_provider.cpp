#include "providers/branding_provider.h"

#include "platform/preferences.h"
#include "providers/deferred_load.h"
#include "providers/config_push_hook.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<BrandingNotifier> brandingProvider(QStringLiteral("brandingProvider"));

BrandingConfig BrandingNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    ++generation_;
    return BrandingConfig{};
}

void BrandingNotifier::didBuild(state::Ref&)
{
    loadAfterBuild(this, generation_, [this] {
        const auto prefs = container_->read(preferencesProvider);
        BrandingConfig loaded;
        loaded.shopName = prefs->getString(kShopNameKey).value_or(loaded.shopName);
        loaded.logoPath = prefs->getString(kLogoPathKey);
        loaded.primaryColorHex = prefs->getString(kPrimaryColorKey).value_or(loaded.primaryColorHex);
        loaded.secondaryColorHex = prefs->getString(kSecondaryColorKey).value_or(loaded.secondaryColorHex);
        setState(loaded);
    });
}

void BrandingNotifier::set(const BrandingChange& change)
{
    BrandingConfig next = state();
    if (change.shopName)
        next.shopName = *change.shopName;
    if (change.primaryColorHex)
        next.primaryColorHex = *change.primaryColorHex;
    if (change.secondaryColorHex)
        next.secondaryColorHex = *change.secondaryColorHex;
    if (change.clearLogo)
        next.logoPath.reset();
    else if (change.logoPath)
        next.logoPath = change.logoPath;
    ++generation_;
    setState(next);

    const auto prefs = container_->read(preferencesProvider);
    prefs->setString(kShopNameKey, next.shopName);
    prefs->setString(kPrimaryColorKey, next.primaryColorHex);
    prefs->setString(kSecondaryColorKey, next.secondaryColorHex);
    if (next.logoPath)
        prefs->setString(kLogoPathKey, *next.logoPath);
    else
        prefs->remove(kLogoPathKey);

    const auto hook = container_->read(configPushHookProvider);
    if (change.shopName)
        hook->pushPref(kShopNameKey, next.shopName);
    if (change.primaryColorHex)
        hook->pushPref(kPrimaryColorKey, next.primaryColorHex);
    if (change.secondaryColorHex)
        hook->pushPref(kSecondaryColorKey, next.secondaryColorHex);
    if (change.logoPath || change.clearLogo)
        hook->syncLogo(next.logoPath);
}

} // namespace ravelin
