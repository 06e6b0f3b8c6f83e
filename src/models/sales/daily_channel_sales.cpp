#include "models/sales/daily_channel_sales.h"

#include "platform/whole_number.h"
#include "utils/json_text_writer.h"

#include <cmath>

namespace ravelin {

namespace {

// Every field with its key, in declaration order.
template <typename F>
void forEachField(DailyChannelSales& s, F f)
{
    f("online", s.online);
    f("shopifyPos", s.shopifyPos);
    f("barTab", s.barTab);
    f("posSale", s.posSale);
    f("appOther", s.appOther);
    f("unknown", s.unknown);
    f("appZeroedUnits", s.appZeroedUnits);
    f("customSaleRevenue", s.customSaleRevenue);
    f("customSaleOrders", s.customSaleOrders);
    f("cogs", s.cogs);
    f("cogsEstimated", s.cogsEstimated);
    f("costedUnits", s.costedUnits);
    f("uncostedUnits", s.uncostedUnits);
}

template <typename Sales>
auto* channelField(Sales& s, SalesChannel channel)
{
    switch (channel) {
    case SalesChannel::online:
        return &s.online;
    case SalesChannel::shopifyPos:
        return &s.shopifyPos;
    case SalesChannel::barTab:
        return &s.barTab;
    case SalesChannel::posSale:
        return &s.posSale;
    case SalesChannel::appOther:
        return &s.appOther;
    case SalesChannel::unknown:
        break;
    }
    return &s.unknown;
}

} // namespace

DailyChannelSales DailyChannelSales::operator+(const DailyChannelSales& o) const
{
    return {online + o.online, shopifyPos + o.shopifyPos, barTab + o.barTab, posSale + o.posSale,
        appOther + o.appOther, unknown + o.unknown, appZeroedUnits + o.appZeroedUnits,
        customSaleRevenue + o.customSaleRevenue, customSaleOrders + o.customSaleOrders, cogs + o.cogs,
        cogsEstimated + o.cogsEstimated, costedUnits + o.costedUnits, uncostedUnits + o.uncostedUnits};
}

DailyChannelSales DailyChannelSales::addingTo(SalesChannel channel, double amount) const
{
    DailyChannelSales copy = *this;
    *channelField(copy, channel) += amount;
    return copy;
}

double DailyChannelSales::revenue(SalesChannel channel) const
{
    return *channelField(*this, channel);
}

double DailyChannelSales::totalRevenue() const { return online + shopifyPos + barTab + posSale + appOther + unknown; }

std::optional<double> DailyChannelSales::grossProfit() const
{
    if (costedUnits < 1)
        return std::nullopt;
    return totalRevenue() - cogs;
}

std::optional<double> DailyChannelSales::grossMarginPercent() const
{
    const double revenue = totalRevenue();
    if (costedUnits <= 0 || !(revenue > 0))
        return std::nullopt;
    return (revenue - cogs) / revenue * 100;
}

DailyChannelSales DailyChannelSales::fromJson(const QJsonObject& json)
{
    DailyChannelSales s;
    forEachField(s, [&](const char* key, auto& v) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (!value.isDouble())
            return;
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, double>)
            v = value.toDouble();
        else
            v = platform::clampedWhole<qint64>(value.toDouble(), std::numeric_limits<qint64>::min(),
                std::numeric_limits<qint64>::max(), 0);
    });
    return s;
}

QByteArray DailyChannelSales::toJson() const
{
    JsonTextWriter out;
    out.beginObject();
    DailyChannelSales copy = *this;
    forEachField(copy, [&](const char* key, auto& v) {
        out.key(key);
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, double>)
            out.number(v);
        else
            out.integer(v);
    });
    out.endObject();
    return out.take();
}

} // namespace ravelin
