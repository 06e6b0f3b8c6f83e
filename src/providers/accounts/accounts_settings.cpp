/*
 * Makes a holder for each of the two location ids from its settings row, then adds both to the
 * settings under that same row, so a row and its holder stay paired.
 */
#include "providers/accounts/accounts_settings.h"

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
}

} // namespace ravelin
