#include "providers/suppliers/suppliers_settings.h"

#include "providers/area_settings.h"

namespace ravelin {

using namespace suppliers_settings;

const state::NotifierProvider<TextSetting> defaultReceivingLocationProvider =
    settingProvider<TextSetting>("defaultReceivingLocationProvider", kDefaultReceivingLocation);

void addSuppliersSettings(AreaSettings& settings)
{
    settings.add<defaultReceivingLocationProvider>(kDefaultReceivingLocation);
}

} // namespace ravelin
