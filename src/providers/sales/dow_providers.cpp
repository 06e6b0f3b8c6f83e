/*
 * Derives the weekday figures from the daily sales by channel and the current choices. The chosen
 * window and the history give the range; the breakdown, the comparison, the seasonal rows and the
 * shares take history and range through withDowInputs, which gives none until both are there. Of
 * these four, the breakdown and the seasonal rows follow the selected channel.
 */
#include "providers/sales/dow_providers.h"

#include "providers/sales/sales_by_channel_provider.h"
#include "state/provider_container.h"

namespace ravelin {

namespace {

// The history and the range, when both have a value.
struct DowInputs {
    const ChannelHistory* history = nullptr;
    DowRange range;
};

// Runs work once both inputs have a value. The history pointer leads into held, which ends with
// this call, so a result must not keep it. Both providers are watched before the test, so the
// dependency on each stands even while the other has no value.
template <typename F>
auto withDowInputs(state::Ref& ref, F work) -> std::optional<decltype(work(DowInputs{}))>
{
    const state::AsyncValue<ChannelHistory> held = ref.watch(salesByChannelProvider);
    const std::optional<DowRange> range = ref.watch(dowRangeProvider);
    const ChannelHistory* history = held.valueOrNull();
    if (!history || !range)
        return std::nullopt;
    return work(DowInputs{history, *range});
}

} // namespace

const state::NotifierProvider<DowWindowNotifier> dowWindowProvider(QStringLiteral("dowWindowProvider"));
const state::NotifierProvider<DowChannelNotifier> dowChannelProvider(QStringLiteral("dowChannelProvider"));
const state::NotifierProvider<DowSeasonalOverlayNotifier> dowSeasonalOverlayProvider(
    QStringLiteral("dowSeasonalOverlayProvider"));

const state::Provider<std::optional<DowRange>> dowRangeProvider(
    QStringLiteral("dowRangeProvider"), [](state::Ref& ref) -> std::optional<DowRange> {
        const state::AsyncValue<ChannelHistory> held = ref.watch(salesByChannelProvider);
        const DowWindow window = ref.watch(dowWindowProvider);
        const ChannelHistory* history = held.valueOrNull();
        return history ? dowRangeOf(*history, window) : std::nullopt;
    });

const state::Provider<std::optional<DowBreakdown>> dowBreakdownProvider(
    QStringLiteral("dowBreakdownProvider"), [](state::Ref& ref) {
        const DowChannel channel = ref.watch(dowChannelProvider);
        return withDowInputs(ref, [channel](const DowInputs& in) {
            return buildDowBreakdown(channel, in.range.from, *in.history, in.range.to);
        });
    });

const state::Provider<std::optional<ShopVsOnline>> dowShopVsOnlineProvider(
    QStringLiteral("dowShopVsOnlineProvider"), [](state::Ref& ref) {
        return withDowInputs(ref, [](const DowInputs& in) {
            // Online is passed first and the shop second, the reverse of the type's name.
            return ShopVsOnline{buildDowBreakdown(DowChannel::online, in.range.from, *in.history, in.range.to),
                buildDowBreakdown(DowChannel::shop, in.range.from, *in.history, in.range.to)};
        });
    });

const state::Provider<std::optional<QList<SeasonalDowRow>>> dowSeasonalProvider(
    QStringLiteral("dowSeasonalProvider"), [](state::Ref& ref) {
        const DowChannel channel = ref.watch(dowChannelProvider);
        return withDowInputs(ref, [channel](const DowInputs& in) {
            return buildSeasonalOverlay(channel, in.range.from, *in.history, in.range.to);
        });
    });

const state::Provider<std::optional<ChannelShares>> dowChannelSharesProvider(
    QStringLiteral("dowChannelSharesProvider"), [](state::Ref& ref) -> std::optional<ChannelShares> {
        // channelShares returns an optional of its own, so the result is nested: the outer is
        // empty without inputs, the inner when there are no shares. Both become a plain none.
        const std::optional<std::optional<ChannelShares>> shares = withDowInputs(
            ref, [](const DowInputs& in) { return channelShares(*in.history, in.range.from, in.range.to); });
        return shares ? *shares : std::nullopt;
    });

} // namespace ravelin
