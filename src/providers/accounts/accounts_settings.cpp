#include "providers/accounts/accounts_settings.h"

#include "models/store_configuration.h"
#include "providers/accounts/location_roles_provider.h"
#include "providers/area_settings.h"

namespace ravelin {

using namespace accounts_settings;

const state::NotifierProvider<LocationIdNotifier> shopLocationIdProvider =
    settingProvider<LocationIdNotifier>("shopLocationIdProvider", kShopLocationId);
const state::NotifierProvider<LocationIdNotifier> barLocationIdProvider =
    settingProvider<LocationIdNotifier>("barLocationIdProvider", kBarLocationId);

void addAccountsSettings(AreaSettings& settings)
{
    settings.add<shopLocationIdProvider>(kShopLocationId);
    settings.add<barLocationIdProvider>(kBarLocationId);
    settings.addPart(StoreConfiguration::kLocationRoles, reloadHolder<locationRolesProvider>);
}

} // namespace ravelin
