#include "providers/store_cloud_config_fields.h"

#include "platform/preferences.h"
#include "utils/ordered_json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace ravelin {

namespace {
const QStringList kLocationRoleMembers{QStringLiteral("roles"), QStringLiteral("defaults"),
    QStringLiteral("schemaVersion"), QStringLiteral("migratedFromLegacy")};

constexpr CloudConfigField text(const char* key, const char* field, DeviceCopy copy = DeviceCopy::Preference)
{
    return {QLatin1String(key), QLatin1String(field), CloudFieldKind::Text, copy, true, 0};
}
// A text the upload leaves out when the device holds none.
constexpr CloudConfigField optionalText(const char* key, const char* field, DeviceCopy copy = DeviceCopy::Preference)
{
    return {QLatin1String(key), QLatin1String(field), CloudFieldKind::Text, copy, false, 0};
}
constexpr CloudConfigField flag(const char* key, const char* field, bool fallback)
{
    return {QLatin1String(key), QLatin1String(field), CloudFieldKind::Flag, DeviceCopy::Preference, true,
        fallback ? 1.0 : 0.0};
}
constexpr CloudConfigField whole(const char* key, const char* field, qint64 fallback)
{
    return {QLatin1String(key), QLatin1String(field), CloudFieldKind::Whole, DeviceCopy::Preference, true,
        double(fallback)};
}
} // namespace

constexpr std::array<CloudConfigField, 38> kCloudConfigFields{
    text("shopify_store_url", "shopifyStoreUrl"),
    text("shopify_access_token", "shopifyAccessToken", DeviceCopy::SecureStore),
    text("anthropic_api_key", "anthropicApiKey", DeviceCopy::SecureStore),
    text("prices_api_key", "pricesApiKey", DeviceCopy::SecureStore),
    optionalText("shopify_oauth_client_id", "oauthClientId", DeviceCopy::SecureStore),
    optionalText("shopify_oauth_client_secret", "oauthClientSecret", DeviceCopy::SecureStore),
    text("branding_shop_name", "businessName"),
    text("branding_primary_color", "primaryColor"),
    text("branding_secondary_color", "secondaryColor"),
    text("business_vat_number", "vatNumber"),
    text("business_address", "businessAddress"),
    flag("bar_tab_mode", "barTabEnabled", false),
    optionalText("bar_location_id", "barLocationId"),
    optionalText("bar_menu_paper_size", "barMenuPaperSize"),
    optionalText("shop_location_id", "shopLocationId"),
    flag("tip_prompt_enabled", "tipPromptEnabled", true),
    whole("loyalty_earn_rate", "loyaltyEarnRate", 1),
    text("stripe_location_id", "stripeLocationId"),
    {QLatin1String("stripe_fee_percent"), QLatin1String("stripeFeePercent"), CloudFieldKind::Fraction,
        DeviceCopy::Preference, true, 1.7},
    whole("stripe_per_transaction_pence_fee", "stripePerTransactionPenceFee", 20),
    flag("pos_thermal_receipt", "posThermalReceipt", false),
    whole("product_auto_refresh_hours", "productAutoRefreshHours", 24),
    text("stock_take_notification_emails", "stockTakeNotificationEmails"),
    flag("stock_take_show_draft", "stockTakeShowDraft", false),
    flag("stock_take_show_archived", "stockTakeShowArchived", false),
    flag("stock_take_show_unlisted", "stockTakeShowUnlisted", false),
    flag("stock_take_cycle_count_default", "stockTakeCycleCountDefault", false),
    flag("stock_take_show_cost_price", "stockTakeShowCostPrice", false),
    flag("stock_take_no_auto_increment", "stockTakeNoAutoIncrement", false),
    flag("stock_take_sort_csv_scan_order", "stockTakeSortCsvScanOrder", false),
    flag("stock_take_disable_beep", "stockTakeDisableBeep", false),
    flag("stock_take_disable_hid", "stockTakeDisableHid", false),
    whole("sales_monitor_interval", "salesMonitorInterval", 120),
    whole("sales_monitor_oo_interval", "salesMonitorOoInterval", 1800),
    whole("sales_monitor_lookback_hours", "salesMonitorLookback", 8),
    flag("sales_monitor_hide_5cl", "salesMonitorHide5cl", false),
    whole("sales_alert_reminder_interval", "salesAlertReminderInterval", 300),
    whole("sales_alert_reminder_max", "salesAlertReminderMax", 3),
};

constexpr std::span<const CloudConfigField, 32> kSyncedPrefsToCloudField = std::span(kCloudConfigFields).first<32>();

std::optional<QLatin1String> syncedCloudField(const QString& prefKey)
{
    for (const CloudConfigField& row : kSyncedPrefsToCloudField) {
        if (row.prefKey == prefKey)
            return row.field;
    }
    return std::nullopt;
}

bool isText(const QVariant& value) { return value.typeId() == QMetaType::QString; }

bool isInteger(const QVariant& value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
}

bool appliesTo(const CloudConfigField& field, const QVariant& value)
{
    switch (field.kind) {
    case CloudFieldKind::Text:
        return isText(value) && !value.toString().isEmpty();
    case CloudFieldKind::Flag:
        return value.typeId() == QMetaType::Bool;
    case CloudFieldKind::Whole:
        return isInteger(value);
    case CloudFieldKind::Fraction:
        return isInteger(value) || value.typeId() == QMetaType::Double;
    }
    return false;
}

void storePreference(platform::Preferences& prefs, const CloudConfigField& field, const QVariant& value)
{
    switch (field.kind) {
    case CloudFieldKind::Text:
        prefs.setString(field.prefKey, value.toString());
        break;
    case CloudFieldKind::Flag:
        prefs.setBool(field.prefKey, value.toBool());
        break;
    case CloudFieldKind::Whole:
        prefs.setInt(field.prefKey, value.toLongLong());
        break;
    case CloudFieldKind::Fraction:
        prefs.setDouble(field.prefKey, value.toDouble());
        break;
    }
}

std::optional<QVariant> preferenceValue(const platform::Preferences& prefs, const CloudConfigField& field)
{
    const QString key = field.prefKey;
    switch (field.kind) {
    case CloudFieldKind::Text:
        if (const auto v = prefs.getString(key))
            return *v;
        break;
    case CloudFieldKind::Flag:
        if (const auto v = prefs.getBool(key))
            return *v;
        break;
    case CloudFieldKind::Whole:
        if (const auto v = prefs.getInt(key))
            return *v;
        break;
    case CloudFieldKind::Fraction:
        if (const auto v = prefs.getDouble(key))
            return *v;
        break;
    }
    return std::nullopt;
}

QVariant uploadDefault(const CloudConfigField& field)
{
    switch (field.kind) {
    case CloudFieldKind::Text:
        return QString();
    case CloudFieldKind::Flag:
        return field.uploadDefault != 0;
    case CloudFieldKind::Whole:
        return qint64(field.uploadDefault);
    case CloudFieldKind::Fraction:
        return field.uploadDefault;
    }
    return {};
}

QString shopHoursEntry(int day, QStringView part) { return QStringLiteral("day_%1_%2").arg(day).arg(part); }

QByteArray locationRolesJson(const QVariantMap& roles)
{
    OrderedMembers members;
    for (const QString& key : kLocationRoleMembers) {
        if (roles.contains(key))
            members.append({key, jsonText(QJsonValue::fromVariant(roles.value(key)))});
    }
    for (auto it = roles.constBegin(); it != roles.constEnd(); ++it) {
        if (!kLocationRoleMembers.contains(it.key()))
            members.append({it.key(), jsonText(QJsonValue::fromVariant(it.value()))});
    }
    return writeOrderedObject(members);
}

std::optional<QVariantMap> locationRolesMap(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

} // namespace ravelin
