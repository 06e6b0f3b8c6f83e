#pragma once

#include "state/notifier.h"
#include "state/provider.h"
#include "utils/sales/dow_breakdown.h"

#include <optional>

// The choices and figures of the analysis by day of the week, over the daily sales by
// channel. The choices last while the program runs and are never stored.
namespace ravelin {

class DowWindowNotifier : public state::Notifier<DowWindow> {
    Q_OBJECT
public:
    DowWindow build(state::Ref&) override { return DowWindow::last12Months; }
    void set(DowWindow window) { setState(window); }
};
extern const state::NotifierProvider<DowWindowNotifier> dowWindowProvider;

class DowChannelNotifier : public state::Notifier<DowChannel> {
    Q_OBJECT
public:
    DowChannel build(state::Ref&) override { return DowChannel::all; }
    void set(DowChannel channel) { setState(channel); }
};
extern const state::NotifierProvider<DowChannelNotifier> dowChannelProvider;

class DowSeasonalOverlayNotifier : public state::Notifier<bool> {
    Q_OBJECT
public:
    bool build(state::Ref&) override { return false; }
    void set(bool on) { setState(on); }
};
extern const state::NotifierProvider<DowSeasonalOverlayNotifier> dowSeasonalOverlayProvider;

// The window's days of the history held; none while it has no value or is empty.
extern const state::Provider<std::optional<DowRange>> dowRangeProvider;
// The selected channel's breakdown over the range, without a season.
extern const state::Provider<std::optional<DowBreakdown>> dowBreakdownProvider;
// The shop's and the online store's breakdowns, whatever channel is selected.
extern const state::Provider<std::optional<ShopVsOnline>> dowShopVsOnlineProvider;
// The selected channel's averages by season.
extern const state::Provider<std::optional<QList<SeasonalDowRow>>> dowSeasonalProvider;
// The shop against the online store over the range; none also when it took nothing.
extern const state::Provider<std::optional<ChannelShares>> dowChannelSharesProvider;

} // namespace ravelin
