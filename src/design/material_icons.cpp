#include "design/material_icons.h"

#include <QHash>

namespace ravelin {

namespace {

const QHash<QString, char32_t>& codePoints()
{
    static const QHash<QString, char32_t> table{
        {"attach_file", 0xe226}, {"attach_money", 0xe227}, {"code", 0xe86f}, {"grid_on", 0xe3ec},
        {"open_in_new", 0xe89e}, {"shop", 0xe8c9}, {"straighten", 0xe41c}, {"table_chart", 0xe265}, {"upload", 0xf09b},
        {"account_balance", 0xe84f}, {"account_balance_wallet", 0xe850}, {"add", 0xe145},
        {"add_shopping_cart", 0xe854}, {"admin_panel_settings", 0xef3d}, {"apps", 0xe5c3}, {"badge", 0xea67},
        {"beach_access", 0xeb3e}, {"brightness_auto", 0xe1ab}, {"call_split", 0xe0b6}, {"contrast", 0xeb37},
        {"dark_mode", 0xe51c}, {"light_mode", 0xe518}, {"logout", 0xe9ba}, {"save", 0xe161},
        {"storefront", 0xea12}, {"warehouse", 0xebb8}, {"warning_amber", 0xf083}, {"calculate", 0xea5f}, {"calendar_month", 0xebcc}, {"card_giftcard", 0xe8f6},
        {"chevron_left", 0xe5cb}, {"chevron_right", 0xe5cc}, {"close", 0xe5cd}, {"confirmation_num", 0xe638},
        {"credit_card", 0xe870}, {"credit_score", 0xeff1}, {"dashboard", 0xe871}, {"domain", 0xe7ee},
        {"expand_less", 0xe5ce}, {"expand_more", 0xe5cf}, {"find_replace", 0xe881},
        {"drag_handle", 0xe25d}, {"fact_check", 0xf0c5}, {"history", 0xe889}, {"inventory_2", 0xe1a1},
        {"label", 0xe892}, {"link", 0xe157}, {"list_alt", 0xe0ee}, {"local_bar", 0xe540}, {"lock", 0xe897},
        {"manage_accounts", 0xf02e}, {"manage_search", 0xf02f}, {"menu_book", 0xea19}, {"money_off", 0xe25c},
        {"more_horiz", 0xe5d3}, {"notifications", 0xe7f4}, {"people", 0xe7fb}, {"people_outline", 0xe7fc},
        {"percent", 0xeb58}, {"playlist_add_check", 0xe065}, {"point_of_sale", 0xf17e}, {"price_change", 0xf04a},
        {"push_pin", 0xf10d}, {"qr_code_scanner", 0xf206}, {"receipt", 0xe8b0}, {"receipt_long", 0xef6e}, {"running_with_errors", 0xe51d}, {"sell", 0xf05b},
        {"qr_code", 0xef6b},
        {"record_voice_over", 0xe91f}, {"repeat", 0xe040}, {"schedule", 0xe8b5}, {"settings", 0xe8b8},
        {"shopping_cart", 0xe8cc}, {"show_chart", 0xe6e1}, {"store", 0xe8d1}, {"swap_horiz", 0xe8d4},
        {"switch_account", 0xe9ed}, {"sync", 0xe627}, {"travel_explore", 0xe2db}, {"trending_down", 0xe8e3},
        {"tune", 0xe429}, {"upload_file", 0xe9fc}, {"verified_user", 0xe8e8}, {"shield", 0xe9e0}, {"gpp_maybe", 0xf014}, {"remove_moderator", 0xe9d4}, {"web", 0xe051},
        {"check_circle", 0xe86c}, {"content_copy", 0xe14d}, {"email", 0xe0be}, {"error", 0xe000},
        {"image", 0xe3f4}, {"image_not_supported", 0xf116}, {"network_check", 0xe640}, {"open_in_browser", 0xe89d},
        {"radio_button_unchecked", 0xe836}, {"refresh", 0xe5d5},
        {"work_outline", 0xe943}, {"zoom_in", 0xe8ff}, {"zoom_out", 0xe900},
        {"check_circle", 0xe86c}, {"error", 0xe000}, {"print", 0xe8ad}, {"warning", 0xe002},
        {"wifi_tethering", 0xe1e2},
        {"bug_report", 0xe868}, {"check_circle_outline", 0xe92d}, {"cloud_download", 0xe2c0},
        {"cloud_upload", 0xe2c3}, {"info_outline", 0xe88f}, {"link_off", 0xe16f}, {"send", 0xe163},
        {"signal_cellular_alt", 0xe202},
        {"person", 0xe7fd}, {"person_add", 0xe7fe}, {"search", 0xe8b6},
        {"add_circle_outline", 0xe148}, {"remove_circle_outline", 0xe15d}, {"picture_as_pdf", 0xe415}, {"help_outline", 0xe8fd}, {"more_vert", 0xe5d4}, {"arrow_forward", 0xe5c8}, {"calendar_today", 0xe935}, {"edit_calendar", 0xe742},
        {"check", 0xe5ca}, {"checklist", 0xe6b1}, {"delete", 0xe872}, {"edit", 0xe3c9}, {"local_offer", 0xe54e},
        {"compare_arrows", 0xe915},
        {"loyalty", 0xe89a}, {"pause", 0xe034}, {"redeem", 0xe8b1}, {"remove", 0xe15b},
        {"playlist_add", 0xe03b}, {"trending_up", 0xe8e5}, {"arrow_downward", 0xe5db}, {"auto_awesome", 0xe65f},
        {"inventory", 0xe179}, {"list", 0xe896}, {"info", 0xe88e}, {"error_outline", 0xe001}, {"insights", 0xf092},
        {"policy", 0xea17}, {"language", 0xe894}, {"notes", 0xe26c}, {"shopping_bag", 0xf1cc},
    };
    return table;
}

} // namespace

char32_t materialCodePoint(const QString& name)
{
    const auto& table = codePoints();
    if (const auto it = table.constFind(name); it != table.constEnd())
        return *it;
    for (const QLatin1String suffix : {QLatin1String("_outlined"), QLatin1String("_outline")}) {
        if (name.endsWith(suffix)) {
            if (const auto it = table.constFind(name.chopped(suffix.size())); it != table.constEnd())
                return *it;
        }
    }
    return table.value(QStringLiteral("web"));
}

} // namespace ravelin
