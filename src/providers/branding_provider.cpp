/*
 * Keeps the shop's name, logo and colours as one value: defaults at first, then the stored
 * preferences once the queued load runs. build() and set() both raise generation_, which that load
 * compares with the number it was queued under. set() changes the state, then the preferences,
 * then calls the push hook.
 */
#include "providers/branding_provider.h"

#include "platform/preferences.h"
#include "providers/config_push_hook.h"
#include "providers/deferred_load.h"
#include "providers/kernel_settings.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin {

using namespace kernel_settings;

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
        // A key that is absent leaves the default already in the value, so a partly stored
        // branding still loads.
        loaded.shopName = prefs->getString(kShopName.key).value_or(loaded.shopName);
        loaded.logoPath = prefs->getString(kLogoPathKey);
        loaded.primaryColorHex = prefs->getString(kPrimaryColor.key).value_or(loaded.primaryColorHex);
        loaded.secondaryColorHex = prefs->getString(kSecondaryColor.key).value_or(loaded.secondaryColorHex);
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
    // Clearing wins when a path is given as well. It needs its own flag because an empty logoPath
    // already means no change.
    if (change.clearLogo)
        next.logoPath.reset();
    else if (change.logoPath)
        next.logoPath = change.logoPath;
    // If build() left this at 1 and its load is still queued, the 2 set here makes that load do
    // nothing.
    ++generation_;
    setState(next);

    // A write that throws ends the call here, so the hook is not given values this device failed
    // to store.
    const auto prefs = container_->read(preferencesProvider);
    prefs->setString(kShopName.key, next.shopName);
    prefs->setString(kPrimaryColor.key, next.primaryColorHex);
    prefs->setString(kSecondaryColor.key, next.secondaryColorHex);
    if (next.logoPath)
        prefs->setString(kLogoPathKey, *next.logoPath);
    else
        prefs->remove(kLogoPathKey);

    const auto hook = container_->read(configPushHookProvider);
    if (change.shopName)
        hook->pushSetting(kShopName, next.shopName);
    if (change.primaryColorHex)
        hook->pushSetting(kPrimaryColor, next.primaryColorHex);
    if (change.secondaryColorHex)
        hook->pushSetting(kSecondaryColor, next.secondaryColorHex);
    if (change.logoPath || change.clearLogo)
        hook->syncLogo(next.logoPath);
}

} // namespace ravelin
