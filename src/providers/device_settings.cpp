#include "providers/device_settings.h"

#include "platform/document_store/field_value.h"
#include "platform/preferences.h"

#include <algorithm>

namespace ravelin {

using platform::Preferences;

namespace {

enum class Sharing { Pushed, Device };

template <typename N, typename T>
state::NotifierProvider<N> provider(const char* name, SettingRules<T> rules)
{
    return state::NotifierProvider<N>(
        QString::fromLatin1(name), [rules = std::move(rules)](state::Ref&) { return std::make_unique<N>(rules); });
}

SettingRules<bool> flag(const char* key, bool defaultValue, Sharing sharing)
{
    return {QString::fromLatin1(key), defaultValue, sharing == Sharing::Pushed,
        [](const Preferences& p, const QString& k) { return p.getBool(k); },
        [](Preferences& p, const QString& k, const bool& v) { p.setBool(k, v); }, {}, {}};
}

SettingRules<qint64> integer(const char* key, qint64 defaultValue, Sharing sharing)
{
    return {QString::fromLatin1(key), defaultValue, sharing == Sharing::Pushed,
        [](const Preferences& p, const QString& k) { return p.getInt(k); },
        [](Preferences& p, const QString& k, const qint64& v) { p.setInt(k, v); }, {}, {}};
}

SettingRules<double> decimal(const char* key, double defaultValue, Sharing sharing)
{
    return {QString::fromLatin1(key), defaultValue, sharing == Sharing::Pushed,
        [](const Preferences& p, const QString& k) { return p.getDouble(k); },
        [](Preferences& p, const QString& k, const double& v) { p.setDouble(k, v); }, {}, {}};
}

enum class Trim { Yes, No };

SettingRules<QString> text(const char* key, Trim trim, Sharing sharing)
{
    SettingRules<QString> rules{QString::fromLatin1(key), QString(), sharing == Sharing::Pushed,
        [](const Preferences& p, const QString& k) { return std::optional<QString>(p.getString(k).value_or(QString())); },
        [](Preferences& p, const QString& k, const QString& v) { p.setString(k, v); }, {}, {}};
    if (trim == Trim::Yes)
        rules.normalise = [](QString v) { return v.trimmed(); };
    return rules;
}

// The stock-take family always hands its value on; the mirror keeps only the keys
// it shares.
SettingRules<QString> stockTakeText(const char* key)
{
    SettingRules<QString> rules = text(key, Trim::Yes, Sharing::Pushed);
    return rules;
}

SettingRules<bool> stockTakeFlag(const char* key) { return flag(key, false, Sharing::Pushed); }

SettingRules<std::optional<QString>> locationId(const char* key)
{
    return {QString::fromLatin1(key), std::nullopt, true,
        [](const Preferences& p, const QString& k) {
            return std::optional<std::optional<QString>>(p.getString(k));
        },
        [](Preferences& p, const QString& k, const std::optional<QString>& v) {
            if (v)
                p.setString(k, *v);
            else
                p.remove(k);
        },
        {},
        [](const std::optional<QString>& v) { return v ? QVariant(*v) : platform::FieldValue::null(); }};
}

double clampZoom(double v) { return std::clamp(v, UiZoomNotifier::kMin, UiZoomNotifier::kMax); }

} // namespace

std::optional<QString> LocationIdNotifier::ensureLoaded()
{
    if (state())
        return state();
    const auto loaded = loadValue().value_or(std::nullopt);
    ++generation_;
    setState(loaded);
    return loaded;
}

UiZoomNotifier::UiZoomNotifier()
    : Setting<double>({QStringLiteral("ui_zoom"), 1.0, false,
          [](const Preferences& p, const QString& k) -> std::optional<double> {
              const auto v = p.getDouble(k);
              return v ? std::optional<double>(clampZoom(*v)) : std::nullopt;
          },
          [](Preferences& p, const QString& k, const double& v) { p.setDouble(k, v); }, clampZoom, {}})
{
}

const state::NotifierProvider<LocationIdNotifier> shopLocationIdProvider =
    provider<LocationIdNotifier>("shopLocationIdProvider", locationId("shop_location_id"));
const state::NotifierProvider<LocationIdNotifier> barLocationIdProvider =
    provider<LocationIdNotifier>("barLocationIdProvider", locationId("bar_location_id"));
const state::NotifierProvider<TextSetting> defaultReceivingLocationProvider =
    provider<TextSetting>("defaultReceivingLocationProvider", stockTakeText("supplier_default_receiving_location"));

const state::NotifierProvider<FlagSetting> tipPromptEnabledProvider =
    provider<FlagSetting>("tipPromptEnabledProvider", flag("tip_prompt_enabled", true, Sharing::Pushed));
const state::NotifierProvider<IntegerSetting> loyaltyEarnRateProvider =
    provider<IntegerSetting>("loyaltyEarnRateProvider", integer("loyalty_earn_rate", 1, Sharing::Pushed));
const state::NotifierProvider<IntegerSetting> scanPauseMillisecondsProvider = [] {
    SettingRules<qint64> rules = integer("pos_scan_pause_ms", 1000, Sharing::Device);
    rules.normalise = [](qint64 v) { return std::max<qint64>(v, 0); };
    return provider<IntegerSetting>("scanPauseMillisecondsProvider", rules);
}();
const state::NotifierProvider<TextSetting> stripeLocationIdProvider =
    provider<TextSetting>("stripeLocationIdProvider", text("stripe_location_id", Trim::No, Sharing::Pushed));
const state::NotifierProvider<DecimalSetting> stripeFeePercentProvider =
    provider<DecimalSetting>("stripeFeePercentProvider", decimal("stripe_fee_percent", 1.7, Sharing::Pushed));
const state::NotifierProvider<IntegerSetting> stripePerTransactionPenceFeeProvider = provider<IntegerSetting>(
    "stripePerTransactionPenceFeeProvider", integer("stripe_per_transaction_pence_fee", 20, Sharing::Pushed));
const state::NotifierProvider<FlagSetting> stripeTestModeProvider =
    provider<FlagSetting>("stripeTestModeProvider", flag("stripe_test_mode", false, Sharing::Device));

const state::NotifierProvider<FlagSetting> posThermalReceiptProvider =
    provider<FlagSetting>("posThermalReceiptProvider", flag("pos_thermal_receipt", false, Sharing::Pushed));
const state::NotifierProvider<TextSetting> receiptPrinterHostProvider =
    provider<TextSetting>("receiptPrinterHostProvider", text("receipt_printer_host", Trim::Yes, Sharing::Device));
const state::NotifierProvider<FlagSetting> receiptPrinter58mmProvider =
    provider<FlagSetting>("receiptPrinter58mmProvider", flag("receipt_printer_58mm", false, Sharing::Device));
const state::NotifierProvider<FlagSetting> autoPrintReceiptProvider =
    provider<FlagSetting>("autoPrintReceiptProvider", flag("auto_print_receipt", false, Sharing::Device));

const state::NotifierProvider<FlagSetting> barTabModeProvider =
    provider<FlagSetting>("barTabModeProvider", flag("bar_tab_mode", false, Sharing::Pushed));
const state::NotifierProvider<TextSetting> barMenuPaperSizeProvider = [] {
    SettingRules<QString> rules = text("bar_menu_paper_size", Trim::No, Sharing::Pushed);
    rules.defaultValue = QStringLiteral("A5");
    rules.load = [](const Preferences& p, const QString& k) -> std::optional<QString> {
        const auto v = p.getString(k);
        return v && (*v == QLatin1String("A4") || *v == QLatin1String("A5")) ? v : std::nullopt;
    };
    rules.normalise = [](QString v) { return v == QLatin1String("A4") ? v : QStringLiteral("A5"); };
    return provider<TextSetting>("barMenuPaperSizeProvider", rules);
}();

const state::NotifierProvider<BrindleBarModeNotifier> brindleBarModeProvider = provider<BrindleBarModeNotifier>(
    "brindleBarModeProvider",
    SettingRules<BrindleBarMode>{QStringLiteral("brindleBarMode"), BrindleBarMode::nonBrindleBar, false,
        [](const Preferences& p, const QString& k) {
            return std::optional<BrindleBarMode>(BrindleBarMode(std::clamp<qint64>(p.getInt(k).value_or(0), 0, 2)));
        },
        [](Preferences& p, const QString& k, const BrindleBarMode& v) { p.setInt(k, qint64(v)); }, {}, {}});
const state::NotifierProvider<IntegerSetting> productAutoRefreshHoursProvider = provider<IntegerSetting>(
    "productAutoRefreshHoursProvider", integer("product_auto_refresh_hours", 24, Sharing::Pushed));

// The sales-monitor values reach the store configuration only with a full upload.
const state::NotifierProvider<FlagSetting> salesMonitorEnabledProvider =
    provider<FlagSetting>("salesMonitorEnabledProvider", flag("sales_monitor_enabled", false, Sharing::Device));
const state::NotifierProvider<IntegerSetting> salesMonitorIntervalProvider =
    provider<IntegerSetting>("salesMonitorIntervalProvider", integer("sales_monitor_interval", 120, Sharing::Device));
const state::NotifierProvider<IntegerSetting> salesMonitorOutOfHoursIntervalProvider = provider<IntegerSetting>(
    "salesMonitorOutOfHoursIntervalProvider", integer("sales_monitor_oo_interval", 1800, Sharing::Device));
const state::NotifierProvider<IntegerSetting> salesMonitorLookbackProvider = provider<IntegerSetting>(
    "salesMonitorLookbackProvider", integer("sales_monitor_lookback_hours", 8, Sharing::Device));
const state::NotifierProvider<FlagSetting> salesMonitorHide5clProvider =
    provider<FlagSetting>("salesMonitorHide5clProvider", flag("sales_monitor_hide_5cl", false, Sharing::Device));
const state::NotifierProvider<FlagSetting> salesAlertSoundEnabledProvider = provider<FlagSetting>(
    "salesAlertSoundEnabledProvider", flag("sales_alert_sound_enabled", true, Sharing::Device));
const state::NotifierProvider<FlagSetting> salesAlertReminderEnabledProvider = provider<FlagSetting>(
    "salesAlertReminderEnabledProvider", flag("sales_alert_reminder_enabled", false, Sharing::Device));
const state::NotifierProvider<IntegerSetting> salesAlertReminderIntervalProvider = provider<IntegerSetting>(
    "salesAlertReminderIntervalProvider", integer("sales_alert_reminder_interval", 300, Sharing::Device));
const state::NotifierProvider<IntegerSetting> salesAlertReminderMaxCountProvider = provider<IntegerSetting>(
    "salesAlertReminderMaxCountProvider", integer("sales_alert_reminder_max", 3, Sharing::Device));

const state::NotifierProvider<TextSetting> vatNumberProvider =
    provider<TextSetting>("vatNumberProvider", text("business_vat_number", Trim::Yes, Sharing::Pushed));
const state::NotifierProvider<TextSetting> businessAddressProvider =
    provider<TextSetting>("businessAddressProvider", text("business_address", Trim::Yes, Sharing::Pushed));

const state::NotifierProvider<AppThemeModeNotifier> appThemeModeProvider = provider<AppThemeModeNotifier>(
    "appThemeModeProvider",
    SettingRules<AppThemeMode>{QStringLiteral("app_theme_mode"), AppThemeMode::system, false,
        [](const Preferences& p, const QString& k) -> std::optional<AppThemeMode> {
            const auto stored = p.getString(k);
            if (!stored)
                return std::nullopt;
            for (const AppThemeMode m :
                {AppThemeMode::system, AppThemeMode::light, AppThemeMode::dark, AppThemeMode::highContrast}) {
                if (appThemeModeName(m) == *stored)
                    return m;
            }
            return AppThemeMode::system;
        },
        [](Preferences& p, const QString& k, const AppThemeMode& v) { p.setString(k, appThemeModeName(v)); }, {},
        {}});
const state::NotifierProvider<UiZoomNotifier> uiZoomProvider(QStringLiteral("uiZoomProvider"));
const state::NotifierProvider<FlagSetting> sidebarCollapsedProvider =
    provider<FlagSetting>("sidebarCollapsedProvider", stockTakeFlag("sidebar_collapsed"));

const state::NotifierProvider<TextSetting> stockTakeNotificationEmailsProvider =
    provider<TextSetting>("stockTakeNotificationEmailsProvider", stockTakeText("stock_take_notification_emails"));
const state::NotifierProvider<FlagSetting> showDraftProductsProvider =
    provider<FlagSetting>("showDraftProductsProvider", stockTakeFlag("stock_take_show_draft"));
const state::NotifierProvider<FlagSetting> showArchivedProductsProvider =
    provider<FlagSetting>("showArchivedProductsProvider", stockTakeFlag("stock_take_show_archived"));
const state::NotifierProvider<FlagSetting> showUnlistedProductsProvider =
    provider<FlagSetting>("showUnlistedProductsProvider", stockTakeFlag("stock_take_show_unlisted"));
const state::NotifierProvider<FlagSetting> cycleCountDefaultProvider =
    provider<FlagSetting>("cycleCountDefaultProvider", stockTakeFlag("stock_take_cycle_count_default"));
const state::NotifierProvider<FlagSetting> noAutoIncrementOnScanProvider =
    provider<FlagSetting>("noAutoIncrementOnScanProvider", stockTakeFlag("stock_take_no_auto_increment"));
const state::NotifierProvider<FlagSetting> disableHidScannerProvider =
    provider<FlagSetting>("disableHidScannerProvider", stockTakeFlag("stock_take_disable_hid"));
const state::NotifierProvider<FlagSetting> disableBeepProvider =
    provider<FlagSetting>("disableBeepProvider", stockTakeFlag("stock_take_disable_beep"));
const state::NotifierProvider<FlagSetting> showCostAndPriceProvider =
    provider<FlagSetting>("showCostAndPriceProvider", stockTakeFlag("stock_take_show_cost_price"));
const state::NotifierProvider<FlagSetting> sortCsvByScanOrderProvider =
    provider<FlagSetting>("sortCsvByScanOrderProvider", stockTakeFlag("stock_take_sort_csv_scan_order"));

const state::NotifierProvider<TextSetting> stockReceiptModeProvider =
    provider<TextSetting>("stockReceiptModeProvider", stockTakeText("invoice_stock_receipt_mode"));
const state::NotifierProvider<TextSetting> invoicePriceRoundingModeProvider =
    provider<TextSetting>("invoicePriceRoundingModeProvider", stockTakeText("invoice_price_rounding_mode"));
const state::NotifierProvider<FlagSetting> applySmallPriceRisesProvider =
    provider<FlagSetting>("applySmallPriceRisesProvider", stockTakeFlag("invoice_price_apply_small_rises"));

} // namespace ravelin
