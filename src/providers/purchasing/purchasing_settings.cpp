/*
 * Builds one holder for each purchasing setting from its row in the header, text for the two modes
 * and a flag for small price rises, then registers holder and row together.
 */
#include "providers/purchasing/purchasing_settings.h"

#include "providers/area_settings.h"

namespace ravelin {

using namespace purchasing_settings;

const state::NotifierProvider<TextSetting> stockReceiptModeProvider =
    settingProvider<TextSetting>("stockReceiptModeProvider", kStockReceiptMode);
const state::NotifierProvider<TextSetting> invoicePriceRoundingModeProvider =
    settingProvider<TextSetting>("invoicePriceRoundingModeProvider", kInvoicePriceRoundingMode);
const state::NotifierProvider<FlagSetting> applySmallPriceRisesProvider =
    settingProvider<FlagSetting>("applySmallPriceRisesProvider", kApplySmallPriceRises);

void addPurchasingSettings(AreaSettings& settings)
{
    // Each holder is registered with the same row it was built from above; keep the pairs matched.
    settings.add<stockReceiptModeProvider>(kStockReceiptMode);
    settings.add<invoicePriceRoundingModeProvider>(kInvoicePriceRoundingMode);
    settings.add<applySmallPriceRisesProvider>(kApplySmallPriceRises);
}

} // namespace ravelin
