#pragma once

#include "models/sales/daily_channel_sales.h"
#include "models/sales/monthly_income.h"
#include "utils/sales/history_months.h"

#include <QFrame>
#include <QList>
#include <QMap>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace ravelin::sales {

// The words naming how a missing cost price is estimated.
extern const QString kEstimateBasis;

// The labels of the day table, with or without the channel columns.
class HistoryTableHeader : public QFrame {
    Q_OBJECT
public:
    HistoryTableHeader(bool channelColumns, QWidget* parent = nullptr);
};

// One day of the table: sales, refunds, fees, capital, the cost and gross profit of its
// channel record (with channel columns) and its net.
class HistoryDayRow : public QWidget {
    Q_OBJECT
public:
    HistoryDayRow(const CashFlowDay& day, const std::optional<DailyChannelSales>& channels, bool channelColumns,
        QWidget* parent = nullptr);

    // The gross profit's explanation, as its tooltip shows it.
    static QString grossToolTip(const std::optional<DailyChannelSales>& channels);
};

// A month's channel record summed: each channel, what the bar took, the cost of goods
// and gross profit, and the notes on what they leave out.
class ChannelBreakdown : public QFrame {
    Q_OBJECT
public:
    ChannelBreakdown(const DailyChannelSales& sales, int days, QWidget* parent = nullptr);
};

// A month of the Shopify tab: its totals and net, expanding to its channel breakdown and
// one row per day with sales. The rows are built when first expanded.
class MonthTile : public QFrame {
    Q_OBJECT
public:
    MonthTile(HistoryMonthGroup group, const QMap<QDateTime, DailyChannelSales>& channels, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // Whether the day rows have been built.
    bool hasBody() const { return body_ != nullptr; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildBody();

    HistoryMonthGroup group_;
    // The channel history, shared, for the day rows; empty when the month has no record.
    QMap<QDateTime, DailyChannelSales> channels_;
    MonthChannelSplit split_;
    bool expanded_ = false;
    QWidget* header_ = nullptr;
    QLabel* arrow_ = nullptr;
    QWidget* body_ = nullptr;
};

// The sentences on how far the cost of goods of the months shown can be trusted; none
// when there is nothing to say.
std::optional<QString> costCaveatText(const QList<MonthlyIncome>& months);

// The cost caveat under the income summary: an amber icon and the sentences, or an
// empty widget when there are none.
class CostCaveat : public QWidget {
    Q_OBJECT
public:
    CostCaveat(const QList<MonthlyIncome>& months, QWidget* parent = nullptr);
};

} // namespace ravelin::sales
