/*
 * Defines the providers that hold the stock take's settings and registers them with the app-wide
 * settings. Each provider is built from a name and one row of stock_settings, so key, default and
 * sharing are stated once, in the header. addStockSettings names provider and row together again,
 * and both places have to pair them alike, or a setting would be registered under a row its
 * provider was not built from.
 */
#include "providers/stock/stock_settings.h"

#include "providers/area_settings.h"

namespace ravelin {

using namespace stock_settings;

// The one text setting of the group. Its notifier type has to match the row's value type: a
// QString row here, bool rows for the flags below.
const state::NotifierProvider<StockTakeStringNotifier> stockTakeNotificationEmailsProvider =
    settingProvider<StockTakeStringNotifier>("stockTakeNotificationEmailsProvider", kNotificationEmails);
const state::NotifierProvider<StockTakeBoolNotifier> showDraftProductsProvider =
    settingProvider<StockTakeBoolNotifier>("showDraftProductsProvider", kShowDraft);
const state::NotifierProvider<StockTakeBoolNotifier> showArchivedProductsProvider =
    settingProvider<StockTakeBoolNotifier>("showArchivedProductsProvider", kShowArchived);
const state::NotifierProvider<StockTakeBoolNotifier> showUnlistedProductsProvider =
    settingProvider<StockTakeBoolNotifier>("showUnlistedProductsProvider", kShowUnlisted);
const state::NotifierProvider<StockTakeBoolNotifier> cycleCountDefaultProvider =
    settingProvider<StockTakeBoolNotifier>("cycleCountDefaultProvider", kCycleCountDefault);
const state::NotifierProvider<StockTakeBoolNotifier> noAutoIncrementOnScanProvider =
    settingProvider<StockTakeBoolNotifier>("noAutoIncrementOnScanProvider", kNoAutoIncrement);
const state::NotifierProvider<StockTakeBoolNotifier> disableHidScannerProvider =
    settingProvider<StockTakeBoolNotifier>("disableHidScannerProvider", kDisableHid);
const state::NotifierProvider<StockTakeBoolNotifier> disableBeepProvider =
    settingProvider<StockTakeBoolNotifier>("disableBeepProvider", kDisableBeep);
const state::NotifierProvider<StockTakeBoolNotifier> showCostAndPriceProvider =
    settingProvider<StockTakeBoolNotifier>("showCostAndPriceProvider", kShowCostPrice);
const state::NotifierProvider<StockTakeBoolNotifier> sortCsvByScanOrderProvider =
    settingProvider<StockTakeBoolNotifier>("sortCsvByScanOrderProvider", kSortCsvScanOrder);

// The provider is passed as a template argument, fixed at compile time, and the row as an ordinary
// value. A new setting needs a line here as well as its definition above; without it the provider
// still exists but the area settings do not know it.
void addStockSettings(AreaSettings& settings)
{
    settings.add<stockTakeNotificationEmailsProvider>(kNotificationEmails);
    settings.add<showDraftProductsProvider>(kShowDraft);
    settings.add<showArchivedProductsProvider>(kShowArchived);
    settings.add<showUnlistedProductsProvider>(kShowUnlisted);
    settings.add<cycleCountDefaultProvider>(kCycleCountDefault);
    settings.add<showCostAndPriceProvider>(kShowCostPrice);
    settings.add<noAutoIncrementOnScanProvider>(kNoAutoIncrement);
    settings.add<sortCsvByScanOrderProvider>(kSortCsvScanOrder);
    settings.add<disableBeepProvider>(kDisableBeep);
    settings.add<disableHidScannerProvider>(kDisableHid);
}

} // namespace ravelin
