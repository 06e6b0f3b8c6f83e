#pragma once

#include "providers/setting_notifier.h"

#include <QString>

// The kernel's own settings: the store connection, the online-store app's credentials,
// the branding, the business details and when shared work may be taken over. The area
// registry holds them from the start.
namespace ravelin {

class AreaSettings;

namespace kernel_settings {
using namespace Qt::Literals::StringLiterals;
using enum Sharing;

// The online store's address, kept as a bare host name (normaliseStoreUrl).
QString storeUrlOf(QString typed);

inline constexpr SettingRowOf<QString> kStoreUrl{
    SettingRow::text("shopify_store_url"_L1, "", Pushed, "shopifyStoreUrl"), storeUrlOf};
inline constexpr SettingRowOf<QString> kAccessToken{SettingRow::confidential("shopify_access_token"_L1, "shopifyAccessToken")};
inline constexpr SettingRowOf<QString> kAnthropicKey{SettingRow::confidential("anthropic_api_key"_L1, "anthropicApiKey")};
// The online-store app's credentials; no holder shows them.
inline constexpr SettingRowOf<QString> kOAuthClientId{
    SettingRow::secured("shopify_oauth_client_id"_L1, "oauthClientId").leftOutWhenAbsent()};
inline constexpr SettingRowOf<QString> kOAuthClientSecret{
    SettingRow::confidential("shopify_oauth_client_secret"_L1, "oauthClientSecret").leftOutWhenAbsent()};
inline constexpr SettingRowOf<QString> kShopName{SettingRow::text("branding_shop_name"_L1, "", Pushed, "businessName")};
inline constexpr SettingRowOf<QString> kPrimaryColor{
    SettingRow::text("branding_primary_color"_L1, "", Pushed, "primaryColor")};
inline constexpr SettingRowOf<QString> kSecondaryColor{
    SettingRow::text("branding_secondary_color"_L1, "", Pushed, "secondaryColor")};
inline constexpr SettingRowOf<QString> kVatNumber{
    SettingRow::text("business_vat_number"_L1, "", Pushed, "vatNumber").labelled("VAT Registration Number"),
    trimmedText};
inline constexpr SettingRowOf<QString> kBusinessAddress{
    SettingRow::text("business_address"_L1, "", Pushed, "businessAddress").labelled("Business Address"), trimmedText};
// How long a device's claim on shared work may show no progress before another device
// may take the work over, in minutes (at least 1).
qint64 staleMinutesOf(qint64 typed);
inline constexpr SettingRowOf<qint64> kWorkClaimStaleMinutes{
    SettingRow::whole("work_claim_stale_minutes"_L1, 10, Pushed, "workClaimStaleMinutes")
        .labelled("Take over unfinished work after (minutes)"),
    staleMinutesOf};
} // namespace kernel_settings

// Business details
extern const state::NotifierProvider<TextSetting> vatNumberProvider;
extern const state::NotifierProvider<TextSetting> businessAddressProvider;
// Shared work
extern const state::NotifierProvider<IntegerSetting> workClaimStaleMinutesProvider;

} // namespace ravelin
