#pragma once

#include "models/sales/sales_aggregates.h"
#include "screens/finance/sales/history_section.h"
#include "state/async_value.h"
#include "utils/sales/hourly_stats.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

// One hour's bar: full colour inside the opening window, faint outside it, with rounded
// top corners; its tooltip says the hour, whether the shop was open and the figures.
class HourBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 26;
    static constexpr int kTallest = 110;

    HourBar(const HourStat& stat, bool open, double scalePence, QWidget* parent = nullptr);

    int barHeight() const { return height_; }
    bool isOpenHour() const { return open_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int height_ = 0;
    bool open_ = false;
};

// The average takings per day in each hour, from the first hour that took money or lies
// in the opening window to the last.
class SalesByHourChart : public QWidget {
    Q_OBJECT
public:
    SalesByHourChart(const QList<HourStat>& stats, const std::optional<OpenWindow>& window, bool salesPerDayLine,
        QWidget* parent = nullptr);

    // Earliest hour first.
    const QList<HourBar*>& bars() const { return bars_; }

private:
    QList<HourBar*> bars_;
};

// What the body shows: the state of the sales and the figures of the providers.
struct HourView {
    state::AsyncValue<QList<HourlySale>> sales;
    HourChannel channel = HourChannel::shop;
    bool perWeekday = false;
    WindowShape shape;
    QList<HourStat> profile;
    QMap<int, QList<HourStat>> byWeekday;
    // Today's weekday's window, and each weekday's.
    std::optional<OpenWindow> today;
    QMap<int, std::optional<OpenWindow>> weekdays;
};

// The figures by state: the spinner, the error line with "Retry", "No sales in this
// period.", the blended view or one chart per weekday.
class TimeOfDayBody : public QWidget {
    Q_OBJECT
public:
    TimeOfDayBody(const HourView& view, std::function<void()> retry, QWidget* parent = nullptr);

    // The charts drawn so far: split by weekday, one more comes in each turn of the event
    // loop until the week is drawn.
    const QList<SalesByHourChart*>& charts() const { return charts_; }

private:
    void blended(const HourView& view);
    void perWeekday(const HourView& view);
    // Draws the weekday's heading and chart, then the next weekday's in a later turn.
    void addWeekday(int weekday);

    QList<SalesByHourChart*> charts_;
    // The figures of the weekdays still to be drawn.
    HourView pending_;
};

// "By time of day": the window, channel and weekday chips over the body. Starts closed,
// and the sales are first read when it first opens.
class TimeOfDaySection : public HistorySection {
    Q_OBJECT
public:
    explicit TimeOfDaySection(state::ProviderContainer& container, QWidget* parent = nullptr);

    TimeOfDayBody* timeOfDayBody() const { return body_; }

private:
    void followOnce();
    void redraw() override;

    state::ProviderContainer& container_;
    bool following_ = false;
    TimeOfDayBody* body_ = nullptr;
};

// The five lines of an hour's tooltip.
QString hourTip(const HourStat& stat, bool open);
// Sales per day: one decimal below 10, none from 10; "—" without a sale.
QString salesPerDayText(const HourStat& stat);

} // namespace ravelin::sales
