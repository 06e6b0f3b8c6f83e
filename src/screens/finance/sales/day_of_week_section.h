#pragma once

#include "screens/finance/sales/history_section.h"
#include "utils/sales/dow_breakdown.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

// The shop's and the online store's bars of one weekday, bottom-aligned in a 96-point
// area, each with its tooltip.
class DowBars : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTallest = 96;
    static constexpr int kBarWidth = 16;
    static constexpr int kBetween = 3;

    DowBars(const DowStat& shop, const DowStat& online, double scalePence, QWidget* parent = nullptr);

    int shopHeight() const { return shopHeight_; }
    int onlineHeight() const { return onlineHeight_; }
    // The tooltip of the bar under the point, empty outside both.
    QString tipAt(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    DowStat shop_;
    DowStat online_;
    int shopHeight_ = 0;
    int onlineHeight_ = 0;
};

// Average takings per weekday, shop and online side by side on one scale, with the day
// counts below and, when rows are given, the seasonal table.
class SalesByDowChart : public QWidget {
    Q_OBJECT
public:
    SalesByDowChart(const DowBreakdown& shop, const DowBreakdown& online,
        const std::optional<QList<SeasonalDowRow>>& seasonal, QWidget* parent = nullptr);

    // Monday first.
    const QList<DowBars*>& bars() const { return bars_; }

private:
    QWidget* seasonalTable(const QList<SeasonalDowRow>& rows);

    QList<DowBars*> bars_;
};

// What the body shows: the choices and the figures of the providers.
struct DowView {
    DowChannel channel = DowChannel::all;
    bool seasonalOverlay = false;
    std::optional<DowRange> range;
    std::optional<ShopVsOnline> shopVsOnline;
    std::optional<DowBreakdown> breakdown;
    std::optional<ChannelShares> shares;
    std::optional<QList<SeasonalDowRow>> seasonal;
};

// The range line with the shares, the best day and the chart; "Reading sales by
// channel…" while the figures have no value.
class DowBody : public QWidget {
    Q_OBJECT
public:
    explicit DowBody(const DowView& view, QWidget* parent = nullptr);

    SalesByDowChart* chart() const { return chart_; }

private:
    SalesByDowChart* chart_ = nullptr;
};

// "By day of the week": the window, channel and overlay chips over the body. Starts
// closed.
class DayOfWeekSection : public HistorySection {
    Q_OBJECT
public:
    explicit DayOfWeekSection(state::ProviderContainer& container, QWidget* parent = nullptr);

    DowBody* dowBody() const { return body_; }

private:
    void redraw() override;

    state::ProviderContainer& container_;
    DowBody* body_ = nullptr;
};

// "Best shop day: Saturday (only 3 so far — treat with caution)".
QString bestDayLine(DowChannel channel, const DowStat& best);
// "1 Mar 2025 – 31 May 2025  ·  shop 75% / online 25%".
QString dowRangeLine(const DowRange& range, const std::optional<ChannelShares>& shares);

} // namespace ravelin::sales
