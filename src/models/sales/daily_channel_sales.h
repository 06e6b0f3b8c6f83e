#pragma once

#include "models/sales/sales_channel.h"

#include <QByteArray>
#include <QJsonObject>

#include <array>
#include <optional>
#include <string_view>

namespace ravelin {

class JsonTextWriter;

// One calendar day's sales: each channel's revenue (order totals) in pounds, with the
// cost of the goods sold and the lines' revenue without VAT. Its holders key it by the
// local date. The JSON keys are the field names, in this order.
struct DailyChannelSales {
    double online = 0;
    double shopifyPos = 0;
    double barTab = 0;
    double posSale = 0;
    double appOther = 0;
    double unknown = 0;
    // Units on this application's orders (bar tab, till sale, other) whose total was 0.
    qint64 appZeroedUnits = 0;
    // Revenue and number of orders made only of custom lines, inside the channel sums.
    double customSaleRevenue = 0;
    qint64 customSaleOrders = 0;
    double cogs = 0;
    double cogsEstimated = 0; // the part of cogs from estimated costs
    qint64 costedUnits = 0;
    qint64 uncostedUnits = 0;
    // The lines' revenue without VAT, each line's taken off as the sales report takes it
    // (lineRevenueExVatPence; gift cards left out), to the penny. None for a day kept
    // before it was recorded, which is not written either.
    std::optional<double> revenueExVat;

    bool operator==(const DailyChannelSales&) const = default;

    // Field by field; the revenue without VAT is the two totalRevenueExVat added.
    DailyChannelSales operator+(const DailyChannelSales& other) const;
    // A copy with the amount added to the channel's revenue.
    DailyChannelSales addingTo(SalesChannel channel, double amount) const;
    // The channel's revenue.
    double revenue(SalesChannel channel) const;
    // The six channels' revenue together.
    double totalRevenue() const;
    // The revenue without its VAT, which the cost of goods does not hold: revenueExVat,
    // else (a day kept before it was recorded) the VAT at the standard rate taken off the
    // six channels' revenue, to the penny.
    double totalRevenueExVat() const;
    // Revenue ex VAT less cogs, to the penny; none without a costed unit.
    std::optional<double> grossProfit() const;
    // (revenue ex VAT − cogs) / revenue ex VAT × 100; none without a costed unit or
    // revenue.
    std::optional<double> grossMarginPercent() const;

    // Any number (whole or not) is read for every key; an absent key is 0.
    static DailyChannelSales fromJson(const QJsonObject& json);
    // Sets the figure the JSON key names from a number (a count cut to a whole number);
    // a key that names none is passed over. The key at `position` of the written order
    // is tried first, so a record read in that order finds each key at once.
    void setJsonFigure(qsizetype position, std::string_view key, double value);
    QByteArray toJson() const;
    void writeJson(JsonTextWriter& out) const;
};

// Channel sales being summed for one day or month: amounts in whole pence and costs
// unsummed until the end, so the figures given are rounded once, to the penny.
class DailyChannelTally {
public:
    void addRevenue(SalesChannel channel, qint64 pence);
    void addCustomSale(qint64 pence);
    void addZeroedUnits(qint64 units);
    // A line's revenue without VAT (lineRevenueExVatPence).
    void addRevenueExVat(qint64 pence);
    // A line costed at cost pounds a unit.
    void addCosted(double cost, qint64 units, bool estimated);
    void addUncosted(qint64 units);
    // A whole record, its amounts taken to the penny and its revenue without VAT as
    // totalRevenueExVat gives it.
    void add(const DailyChannelSales& sales);

    DailyChannelSales sales() const;

private:
    std::array<qint64, kSalesChannelNames.size()> channelPence_{};
    qint64 appZeroedUnits_ = 0;
    qint64 customSalePence_ = 0;
    qint64 customSaleOrders_ = 0;
    qint64 revenueExVatPence_ = 0;
    double cogs_ = 0;
    double cogsEstimated_ = 0;
    qint64 costedUnits_ = 0;
    qint64 uncostedUnits_ = 0;
};

} // namespace ravelin
