#include "providers/settings_table.h"

#include "providers/branding_provider.h"
#include "providers/config_provider.h"
#include "providers/device_settings.h"
#include "providers/lookup/prices_api_key_provider.h"
#include "providers/store_cloud_config_notifier.h"

#include <QString>

#include <algorithm>
#include <array>

namespace ravelin {

using namespace Qt::Literals::StringLiterals;
using enum Sharing;

namespace {

constexpr auto flag = SettingRow::flag;
constexpr auto whole = SettingRow::whole;
constexpr auto fraction = SettingRow::fraction;
constexpr auto text = SettingRow::text;
constexpr auto secured = SettingRow::secured;
constexpr auto confidential = SettingRow::confidential;

// Constant, so that the holders can be built from it while the program starts.
constexpr std::array kSettings{
    // Shared, in the order of the store configuration document.
    text(ConfigNotifier::kStoreUrlKey, "", Pushed, "shopifyStoreUrl", reloadHolder<configProvider>),
    confidential(ConfigNotifier::kAccessTokenKey, "shopifyAccessToken", reloadHolder<configProvider>),
    confidential(ConfigNotifier::kAnthropicKeyKey, "anthropicApiKey", reloadHolder<configProvider>),
    confidential(PricesApiKeyNotifier::kKey, "pricesApiKey", reloadHolder<pricesApiKeyProvider>),
    // The online-store app's credentials have no holder: they are read when needed.
    secured(StoreCloudConfigNotifier::kOAuthClientIdKey, "oauthClientId", nullptr).leftOutWhenAbsent(),
    confidential(StoreCloudConfigNotifier::kOAuthClientSecretKey, "oauthClientSecret", nullptr).leftOutWhenAbsent(),
    text(BrandingNotifier::kShopNameKey, "", Pushed, "businessName", reloadHolder<brandingProvider>),
    text(BrandingNotifier::kPrimaryColorKey, "", Pushed, "primaryColor", reloadHolder<brandingProvider>),
    text(BrandingNotifier::kSecondaryColorKey, "", Pushed, "secondaryColor", reloadHolder<brandingProvider>),
    text("business_vat_number"_L1, "", Pushed, "vatNumber", reloadHolder<vatNumberProvider>),
    text("business_address"_L1, "", Pushed, "businessAddress", reloadHolder<businessAddressProvider>),
    flag("bar_tab_mode"_L1, false, Pushed, "barTabEnabled", reloadHolder<barTabModeProvider>),
    text("bar_location_id"_L1, "", Pushed, "barLocationId", reloadHolder<barLocationIdProvider>).leftOutWhenAbsent(),
    text("bar_menu_paper_size"_L1, "A5", Pushed, "barMenuPaperSize", reloadHolder<barMenuPaperSizeProvider>)
        .leftOutWhenAbsent(),
    text("shop_location_id"_L1, "", Pushed, "shopLocationId", reloadHolder<shopLocationIdProvider>).leftOutWhenAbsent(),
    flag("tip_prompt_enabled"_L1, true, Pushed, "tipPromptEnabled", reloadHolder<tipPromptEnabledProvider>),
    whole("loyalty_earn_rate"_L1, 1, Pushed, "loyaltyEarnRate", reloadHolder<loyaltyEarnRateProvider>),
    text("stripe_location_id"_L1, "", Pushed, "stripeLocationId", reloadHolder<stripeLocationIdProvider>),
    fraction("stripe_fee_percent"_L1, 1.7, Pushed, "stripeFeePercent", reloadHolder<stripeFeePercentProvider>),
    whole("stripe_per_transaction_pence_fee"_L1, 20, Pushed, "stripePerTransactionPenceFee",
        reloadHolder<stripePerTransactionPenceFeeProvider>),
    flag("pos_thermal_receipt"_L1, false, Pushed, "posThermalReceipt", reloadHolder<posThermalReceiptProvider>),
    whole("product_auto_refresh_hours"_L1, 24, Pushed, "productAutoRefreshHours",
        reloadHolder<productAutoRefreshHoursProvider>),
    text("stock_take_notification_emails"_L1, "", Pushed, "stockTakeNotificationEmails",
        reloadHolder<stockTakeNotificationEmailsProvider>),
    flag("stock_take_show_draft"_L1, false, Pushed, "stockTakeShowDraft", reloadHolder<showDraftProductsProvider>),
    flag("stock_take_show_archived"_L1, false, Pushed, "stockTakeShowArchived",
        reloadHolder<showArchivedProductsProvider>),
    flag("stock_take_show_unlisted"_L1, false, Pushed, "stockTakeShowUnlisted",
        reloadHolder<showUnlistedProductsProvider>),
    flag("stock_take_cycle_count_default"_L1, false, Pushed, "stockTakeCycleCountDefault",
        reloadHolder<cycleCountDefaultProvider>),
    flag("stock_take_show_cost_price"_L1, false, Pushed, "stockTakeShowCostPrice",
        reloadHolder<showCostAndPriceProvider>),
    flag("stock_take_no_auto_increment"_L1, false, Pushed, "stockTakeNoAutoIncrement",
        reloadHolder<noAutoIncrementOnScanProvider>),
    flag("stock_take_sort_csv_scan_order"_L1, false, Pushed, "stockTakeSortCsvScanOrder",
        reloadHolder<sortCsvByScanOrderProvider>),
    flag("stock_take_disable_beep"_L1, false, Pushed, "stockTakeDisableBeep", reloadHolder<disableBeepProvider>),
    flag("stock_take_disable_hid"_L1, false, Pushed, "stockTakeDisableHid", reloadHolder<disableHidScannerProvider>),
    whole("sales_monitor_interval"_L1, 120, UploadOnly, "salesMonitorInterval",
        reloadHolder<salesMonitorIntervalProvider>),
    whole("sales_monitor_oo_interval"_L1, 1800, UploadOnly, "salesMonitorOoInterval",
        reloadHolder<salesMonitorOutOfHoursIntervalProvider>),
    whole("sales_monitor_lookback_hours"_L1, 8, UploadOnly, "salesMonitorLookback",
        reloadHolder<salesMonitorLookbackProvider>),
    flag("sales_monitor_hide_5cl"_L1, false, UploadOnly, "salesMonitorHide5cl",
        reloadHolder<salesMonitorHide5clProvider>),
    whole("sales_alert_reminder_interval"_L1, 300, UploadOnly, "salesAlertReminderInterval",
        reloadHolder<salesAlertReminderIntervalProvider>),
    whole("sales_alert_reminder_max"_L1, 3, UploadOnly, "salesAlertReminderMax",
        reloadHolder<salesAlertReminderMaxCountProvider>),

    // Kept on this device alone.
    text("supplier_default_receiving_location"_L1, "", Device, "", reloadHolder<defaultReceivingLocationProvider>),
    whole("pos_scan_pause_ms"_L1, 1000, Device, "", reloadHolder<scanPauseMillisecondsProvider>),
    flag("stripe_test_mode"_L1, false, Device, "", reloadHolder<stripeTestModeProvider>),
    flag("scan_beep_enabled"_L1, true, Device, "", reloadHolder<scanBeepEnabledProvider>),
    fraction("pos_cart_fraction"_L1, 0.4, Device, "", reloadHolder<posCartFractionProvider>),
    text("receipt_printer_host"_L1, "", Device, "", reloadHolder<receiptPrinterHostProvider>),
    flag("receipt_printer_58mm"_L1, false, Device, "", reloadHolder<receiptPrinter58mmProvider>),
    flag("auto_print_receipt"_L1, false, Device, "", reloadHolder<autoPrintReceiptProvider>),
    whole("brindleBarMode"_L1, 0, Device, "", reloadHolder<brindleBarModeProvider>),
    flag("sales_monitor_enabled"_L1, false, Device, "", reloadHolder<salesMonitorEnabledProvider>),
    flag("sales_alert_sound_enabled"_L1, true, Device, "", reloadHolder<salesAlertSoundEnabledProvider>),
    flag("sales_alert_reminder_enabled"_L1, false, Device, "", reloadHolder<salesAlertReminderEnabledProvider>),
    text("app_theme_mode"_L1, "system", Device, "", reloadHolder<appThemeModeProvider>),
    fraction("ui_zoom"_L1, 1.0, Device, "", reloadHolder<uiZoomProvider>),
    flag("sidebar_collapsed"_L1, false, Device, "", reloadHolder<sidebarCollapsedProvider>),
    text("invoice_stock_receipt_mode"_L1, "", Device, "", reloadHolder<stockReceiptModeProvider>),
    text("invoice_price_rounding_mode"_L1, "", Device, "", reloadHolder<invoicePriceRoundingModeProvider>),
    flag("invoice_price_apply_small_rises"_L1, false, Device, "", reloadHolder<applySmallPriceRisesProvider>),
};

} // namespace

QVariant SettingRow::defaultValue() const
{
    switch (kind) {
    case SettingKind::Text:
        return QString(defaultText);
    case SettingKind::Flag:
        return defaultNumber != 0;
    case SettingKind::Whole:
        return qint64(defaultNumber);
    case SettingKind::Fraction:
        return defaultNumber;
    }
    return {};
}

SettingsTable settingsTable() { return kSettings; }

const state::Provider<SettingsTable> settingsTableProvider(
    QStringLiteral("settingsTableProvider"), [](state::Ref&) { return settingsTable(); });

const SettingRow* findSetting(SettingsTable table, const QString& key)
{
    for (const SettingRow& row : table) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

std::optional<QLatin1String> pushedField(SettingsTable table, const QString& key)
{
    const SettingRow* row = findSetting(table, key);
    if (!row || row->sharing != Sharing::Pushed)
        return std::nullopt;
    return row->field;
}

bool isSecretField(SettingsTable table, QStringView field)
{
    return std::ranges::any_of(table, [field](const SettingRow& row) { return row.secret && row.field == field; });
}

const SettingRow& settingRowOf(SettingReload reload)
{
    for (const SettingRow& row : kSettings) {
        if (row.reload == reload)
            return row;
    }
    qFatal("A setting holder has no row in the settings table");
}

} // namespace ravelin
