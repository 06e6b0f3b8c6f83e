/*
 * Defines the providers of the device's settings, each built from the settings row that names it
 * as its holder. holder() takes the notifier type from the provider's own type, finds the row and
 * passes on an optional function that adjusts the row's rules. Two codecs teach those rules to
 * load and store enum values. Where rules are adjusted, load decides what a stored value counts
 * as, and normalise corrects a value being set.
 */
#include "providers/device_settings.h"

#include "platform/preferences.h"

#include <algorithm>
#include <cmath>

namespace ravelin {

using platform::Preferences;

// The bar filter, stored by index; a stored index out of range loads as the nearest.
template <>
struct SettingCodec<BrindleBarMode> {
    static constexpr SettingKind kind = SettingKind::Whole;
    // Not clamped, unlike a stored index, so the row's default number must itself be from 0 to 2.
    static BrindleBarMode defaultOf(const SettingRow& row) { return BrindleBarMode(qint64(row.defaultNumber)); }
    static std::optional<BrindleBarMode> load(const Preferences& p, const QString& k)
    {
        // A stored 7 loads as 2 and a stored -1 as 0; with nothing stored the index is 0. A mode
        // with an index above 2 would load as 2, so the upper bound has to grow with the enum.
        return BrindleBarMode(std::clamp<qint64>(p.getInt(k).value_or(0), 0, 2));
    }
    // Since the index is what is kept, reordering the enum would give the values already stored
    // another meaning.
    static void store(Preferences& p, const QString& k, const BrindleBarMode& v) { p.setInt(k, qint64(v)); }
};

// The colour scheme, stored by name; an unknown name loads as "system".
template <>
struct SettingCodec<AppThemeMode> {
    static constexpr SettingKind kind = SettingKind::Text;
    // Looks the name up with the same function store() writes it with, so the two cannot drift
    // apart. A theme left out of this list would be stored but load as "system".
    static AppThemeMode fromName(QStringView name)
    {
        for (const AppThemeMode m : {AppThemeMode::system, AppThemeMode::light, AppThemeMode::dark,
                 AppThemeMode::highContrast}) {
            if (appThemeModeName(m) == name)
                return m;
        }
        return AppThemeMode::system;
    }
    static AppThemeMode defaultOf(const SettingRow& row) { return fromName(QString(row.defaultText)); }
    static std::optional<AppThemeMode> load(const Preferences& p, const QString& k)
    {
        const auto stored = p.getString(k);
        // None is given only when nothing is stored. An unknown name counts as a value, so it
        // gives "system" even where the row's default is another theme.
        return stored ? std::optional<AppThemeMode>(fromName(*stored)) : std::nullopt;
    }
    static void store(Preferences& p, const QString& k, const AppThemeMode& v) { p.setString(k, appThemeModeName(v)); }
};

namespace {

// Takes the notifier type N out of NotifierProvider<N>. The general template is declared without a
// body, so using holder() on another kind of object does not compile.
template <typename>
struct HolderOf;
template <typename N>
struct HolderOf<state::NotifierProvider<N>> {
    using type = N;
};

// The provider of a holder, built from the row that names it as its holder.
template <const auto& P>
auto holder(const char* name,
    std::function<void(SettingRules<typename HolderOf<std::remove_cvref_t<decltype(P)>>::type::State>&)> adjust = {})
{
    using N = typename HolderOf<std::remove_cvref_t<decltype(P)>>::type;
    // reloadHolder<P> is a separate function for each provider, so its address identifies the row.
    // P is bound by reference and only its identity is used, which lets a provider name itself in
    // its own initialiser before it is constructed. A new setting therefore needs a row that holds
    // this same function.
    return settingProvider<N>(name, settingRowOf(&reloadHolder<P>), std::move(adjust));
}

// For text where blanks at the ends would do harm, as in a printer's host: " till-1 " becomes
// "till-1". Blanks inside the text stay.
void trimmed(SettingRules<QString>& rules)
{
    rules.normalise = [](QString v) { return v.trimmed(); };
}

// A NaN factor would reach the integer metrics of the style: it counts as no zoom.
double clampZoom(double v) { return std::isnan(v) ? 1.0 : std::clamp(v, UiZoomNotifier::kMin, UiZoomNotifier::kMax); }

} // namespace

// Gives the location at once, for callers that cannot wait for the queued load, such as the till's
// sale completion. A location already in the state is returned without reading the preferences.
// While none is stored the state stays empty, so each call looks again.
std::optional<QString> LocationIdNotifier::ensureLoaded()
{
    if (state())
        return state();
    // The result is an optional within an optional: the outer one is empty when nothing was
    // loaded, the inner one when the setting itself is none. Both become a plain none.
    const auto loaded = loadValue().value_or(std::nullopt);
    // Raised so that a load still queued under the earlier number does not set the state again.
    ++generation_;
    setState(loaded);
    return loaded;
}

UiZoomNotifier::UiZoomNotifier(SettingRules<double> rules) : Setting<double>(std::move(rules)) {}

PosCartFractionNotifier::PosCartFractionNotifier(SettingRules<double> rules) : Setting<double>(std::move(rules)) {}

// The exact comparison works for shares given as these literals, and callers should pass them so.
// A computed share can miss: 0.2 * 3 comes out slightly above 0.6 as a double and is not allowed.
bool PosCartFractionNotifier::isAllowed(double share) { return share == 0.4 || share == 0.5 || share == 0.6; }

void PosCartFractionNotifier::set(double share)
{
    // Any other share is ignored without an error, and the state and the stored value stay as they
    // were; 0.55 is not rounded to 0.6.
    if (isAllowed(share))
        Setting<double>::set(share);
}

// The shop and the bar use the notifier with ensureLoaded(), whose value can be none; the
// receiving location below is a plain text setting.
const state::NotifierProvider<LocationIdNotifier> shopLocationIdProvider =
    holder<shopLocationIdProvider>("shopLocationIdProvider");
const state::NotifierProvider<LocationIdNotifier> barLocationIdProvider =
    holder<barLocationIdProvider>("barLocationIdProvider");
const state::NotifierProvider<TextSetting> defaultReceivingLocationProvider =
    holder<defaultReceivingLocationProvider>("defaultReceivingLocationProvider", trimmed);

const state::NotifierProvider<FlagSetting> tipPromptEnabledProvider =
    holder<tipPromptEnabledProvider>("tipPromptEnabledProvider");
const state::NotifierProvider<IntegerSetting> loyaltyEarnRateProvider =
    holder<loyaltyEarnRateProvider>("loyaltyEarnRateProvider");
const state::NotifierProvider<IntegerSetting> scanPauseMillisecondsProvider = holder<scanPauseMillisecondsProvider>(
    "scanPauseMillisecondsProvider", [](SettingRules<qint64>& rules) {
        // A pause of -200 is set as 0, while 350 stays 350; no upper limit is applied here.
        rules.normalise = [](qint64 v) { return std::max<qint64>(v, 0); };
    });
const state::NotifierProvider<TextSetting> stripeLocationIdProvider =
    holder<stripeLocationIdProvider>("stripeLocationIdProvider");
const state::NotifierProvider<DecimalSetting> stripeFeePercentProvider =
    holder<stripeFeePercentProvider>("stripeFeePercentProvider");
const state::NotifierProvider<IntegerSetting> stripePerTransactionPenceFeeProvider =
    holder<stripePerTransactionPenceFeeProvider>("stripePerTransactionPenceFeeProvider");
const state::NotifierProvider<FlagSetting> stripeTestModeProvider =
    holder<stripeTestModeProvider>("stripeTestModeProvider");
const state::NotifierProvider<ScanBeepEnabledNotifier> scanBeepEnabledProvider =
    holder<scanBeepEnabledProvider>("scanBeepEnabledProvider");
const state::NotifierProvider<PosCartFractionNotifier> posCartFractionProvider =
    holder<posCartFractionProvider>("posCartFractionProvider", [](SettingRules<double>& rules) {
        // A stored share of 0.7 counts as not stored instead of moving to the nearest allowed one.
        // Refusing a share being set is left to the notifier's set(), since normalise has to
        // return some value and cannot refuse.
        rules.load = [](const Preferences& p, const QString& k) -> std::optional<double> {
            const auto v = p.getDouble(k);
            return v && PosCartFractionNotifier::isAllowed(*v) ? v : std::nullopt;
        };
    });

const state::NotifierProvider<FlagSetting> posThermalReceiptProvider =
    holder<posThermalReceiptProvider>("posThermalReceiptProvider");
const state::NotifierProvider<TextSetting> receiptPrinterHostProvider =
    holder<receiptPrinterHostProvider>("receiptPrinterHostProvider", trimmed);
const state::NotifierProvider<FlagSetting> receiptPrinter58mmProvider =
    holder<receiptPrinter58mmProvider>("receiptPrinter58mmProvider");
const state::NotifierProvider<FlagSetting> autoPrintReceiptProvider =
    holder<autoPrintReceiptProvider>("autoPrintReceiptProvider");

const state::NotifierProvider<FlagSetting> barTabModeProvider = holder<barTabModeProvider>("barTabModeProvider");
// Only "A4" and "A5" are kept; anything else stored loads as the default, and is set as "A5".
const state::NotifierProvider<TextSetting> barMenuPaperSizeProvider =
    holder<barMenuPaperSizeProvider>("barMenuPaperSizeProvider", [](SettingRules<QString>& rules) {
        // The comparison is exact, so a stored "a4" counts as no value.
        rules.load = [](const Preferences& p, const QString& k) -> std::optional<QString> {
            const auto v = p.getString(k);
            return v && (*v == QLatin1String("A4") || *v == QLatin1String("A5")) ? v : std::nullopt;
        };
        // The text is not trimmed first: "A4" with a blank after it is set as "A5".
        rules.normalise = [](QString v) { return v == QLatin1String("A4") ? v : QStringLiteral("A5"); };
    });

// No rules are adjusted here, as the codec for this type already keeps a stored index in range.
const state::NotifierProvider<BrindleBarModeNotifier> brindleBarModeProvider =
    holder<brindleBarModeProvider>("brindleBarModeProvider");
const state::NotifierProvider<IntegerSetting> productAutoRefreshHoursProvider =
    holder<productAutoRefreshHoursProvider>("productAutoRefreshHoursProvider");

const state::NotifierProvider<FlagSetting> salesMonitorEnabledProvider =
    holder<salesMonitorEnabledProvider>("salesMonitorEnabledProvider");
// The monitor's whole numbers take their row's rules as they are; any limit on them has to come
// from there.
const state::NotifierProvider<IntegerSetting> salesMonitorIntervalProvider =
    holder<salesMonitorIntervalProvider>("salesMonitorIntervalProvider");
const state::NotifierProvider<IntegerSetting> salesMonitorOutOfHoursIntervalProvider =
    holder<salesMonitorOutOfHoursIntervalProvider>("salesMonitorOutOfHoursIntervalProvider");
const state::NotifierProvider<IntegerSetting> salesMonitorLookbackProvider =
    holder<salesMonitorLookbackProvider>("salesMonitorLookbackProvider");
const state::NotifierProvider<FlagSetting> salesMonitorHide5clProvider =
    holder<salesMonitorHide5clProvider>("salesMonitorHide5clProvider");
const state::NotifierProvider<FlagSetting> salesAlertSoundEnabledProvider =
    holder<salesAlertSoundEnabledProvider>("salesAlertSoundEnabledProvider");
const state::NotifierProvider<FlagSetting> salesAlertReminderEnabledProvider =
    holder<salesAlertReminderEnabledProvider>("salesAlertReminderEnabledProvider");
const state::NotifierProvider<IntegerSetting> salesAlertReminderIntervalProvider =
    holder<salesAlertReminderIntervalProvider>("salesAlertReminderIntervalProvider");
const state::NotifierProvider<IntegerSetting> salesAlertReminderMaxCountProvider =
    holder<salesAlertReminderMaxCountProvider>("salesAlertReminderMaxCountProvider");

const state::NotifierProvider<TextSetting> vatNumberProvider =
    holder<vatNumberProvider>("vatNumberProvider", trimmed);
// Trimming also removes line breaks at both ends, but an address of several lines keeps the breaks
// between them.
const state::NotifierProvider<TextSetting> businessAddressProvider =
    holder<businessAddressProvider>("businessAddressProvider", trimmed);

const state::NotifierProvider<AppThemeModeNotifier> appThemeModeProvider =
    holder<appThemeModeProvider>("appThemeModeProvider");
// A stored zoom outside 0.5 to 2.0 loads as the nearest bound.
const state::NotifierProvider<UiZoomNotifier> uiZoomProvider =
    holder<uiZoomProvider>("uiZoomProvider", [](SettingRules<double>& rules) {
        // A stored 3.0 loads as 2.0 and a stored NaN as 1.0, where the cart share would drop such
        // a value. None is given only when nothing is stored, which leaves the default to the row.
        rules.load = [](const Preferences& p, const QString& k) -> std::optional<double> {
            const auto v = p.getDouble(k);
            return v ? std::optional<double>(clampZoom(*v)) : std::nullopt;
        };
        // The same function as in load, so a zoom that was set comes back unchanged at the next
        // start: 0.3 is set as 0.5 and loads as 0.5.
        rules.normalise = clampZoom;
    });
const state::NotifierProvider<FlagSetting> sidebarCollapsedProvider =
    holder<sidebarCollapsedProvider>("sidebarCollapsedProvider");

// The addresses are one text, so trimming affects the ends of the whole list and not the entries
// within it.
const state::NotifierProvider<TextSetting> stockTakeNotificationEmailsProvider =
    holder<stockTakeNotificationEmailsProvider>("stockTakeNotificationEmailsProvider", trimmed);
// The flags from here on adjust no rules, since neither true nor false needs correcting.
const state::NotifierProvider<FlagSetting> showDraftProductsProvider =
    holder<showDraftProductsProvider>("showDraftProductsProvider");
const state::NotifierProvider<FlagSetting> showArchivedProductsProvider =
    holder<showArchivedProductsProvider>("showArchivedProductsProvider");
const state::NotifierProvider<FlagSetting> showUnlistedProductsProvider =
    holder<showUnlistedProductsProvider>("showUnlistedProductsProvider");
const state::NotifierProvider<FlagSetting> cycleCountDefaultProvider =
    holder<cycleCountDefaultProvider>("cycleCountDefaultProvider");
const state::NotifierProvider<FlagSetting> noAutoIncrementOnScanProvider =
    holder<noAutoIncrementOnScanProvider>("noAutoIncrementOnScanProvider");
const state::NotifierProvider<FlagSetting> disableHidScannerProvider =
    holder<disableHidScannerProvider>("disableHidScannerProvider");
const state::NotifierProvider<FlagSetting> disableBeepProvider = holder<disableBeepProvider>("disableBeepProvider");
const state::NotifierProvider<FlagSetting> showCostAndPriceProvider =
    holder<showCostAndPriceProvider>("showCostAndPriceProvider");
const state::NotifierProvider<FlagSetting> sortCsvByScanOrderProvider =
    holder<sortCsvByScanOrderProvider>("sortCsvByScanOrderProvider");

// This mode and the rounding mode below are trimmed but not checked against a list, so code that
// reads them must handle a name it does not know.
const state::NotifierProvider<TextSetting> stockReceiptModeProvider =
    holder<stockReceiptModeProvider>("stockReceiptModeProvider", trimmed);
const state::NotifierProvider<TextSetting> invoicePriceRoundingModeProvider =
    holder<invoicePriceRoundingModeProvider>("invoicePriceRoundingModeProvider", trimmed);
const state::NotifierProvider<FlagSetting> applySmallPriceRisesProvider =
    holder<applySmallPriceRisesProvider>("applySmallPriceRisesProvider");

} // namespace ravelin
