/*
 * Holds a day's sales figures in pounds, and sums them in whole pence where they must come out
 * exact to the penny. One table ties each JSON key to its member, and reading, setting by key and
 * writing all go through it, so a new figure needs a row there to be stored. The tally collects
 * amounts through its add methods, from single lines or finished records, and sales() turns the
 * sums back into a record in pounds.
 */
#include "models/sales/daily_channel_sales.h"

#include "platform/whole_number.h"
#include "utils/json_text_writer.h"
#include "utils/pence.h"
#include "utils/vat_breakdown.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace ravelin {

namespace {

double pounds(qint64 pence) { return double(pence) / 100; }

// A sum of costs to the penny.
double roundedPounds(double amount) { return pounds(pence::fromPounds(amount)); }

// Every field with its key, in declaration order.
struct FieldRef {
    // A row sets exactly one of the three member pointers, and the one set decides how the value
    // is handled. The writer gets the key as a bare pointer without its length, so keys must be
    // string literals.
    std::string_view key;
    double DailyChannelSales::*amount = nullptr;
    qint64 DailyChannelSales::*count = nullptr;
    std::optional<double> DailyChannelSales::*knownAmount = nullptr;
};
// Row order is the order written and the position setJsonFigure counts from: "online" is 0 and
// "revenueExVat" is 13.
const FieldRef kFields[] = {
    {"online", &DailyChannelSales::online},
    {"shopifyPos", &DailyChannelSales::shopifyPos},
    {"barTab", &DailyChannelSales::barTab},
    {"posSale", &DailyChannelSales::posSale},
    {"appOther", &DailyChannelSales::appOther},
    {"unknown", &DailyChannelSales::unknown},
    {"appZeroedUnits", nullptr, &DailyChannelSales::appZeroedUnits},
    {"customSaleRevenue", &DailyChannelSales::customSaleRevenue},
    {"customSaleOrders", nullptr, &DailyChannelSales::customSaleOrders},
    {"cogs", &DailyChannelSales::cogs},
    {"cogsEstimated", &DailyChannelSales::cogsEstimated},
    {"costedUnits", nullptr, &DailyChannelSales::costedUnits},
    {"uncostedUnits", nullptr, &DailyChannelSales::uncostedUnits},
    {"revenueExVat", nullptr, nullptr, &DailyChannelSales::revenueExVat},
};

// The callable receives a double, a qint64 or an optional double by reference, so its body has to
// compile for all three types.
template <typename F>
void forEachField(DailyChannelSales& s, F f)
{
    for (const FieldRef& field : kFields) {
        if (field.amount)
            f(field.key, s.*field.amount);
        else if (field.count)
            f(field.key, s.*field.count);
        else
            f(field.key, s.*field.knownAmount);
    }
}

// A count read from a stored number, cut toward zero and held within range.
qint64 countOf(double value)
{
    return platform::clampedWhole<qint64>(
        value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 0);
}

// Being a template, it gives a writable pointer for a mutable record and a const one for a const
// record, so addingTo and revenue share one switch. The unknown channel and any value outside the
// enum end at the last return.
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
    // The values are matched to the fields by position, so this list must follow the declaration
    // order. The result has its revenue without VAT set even when neither side had it recorded.
    // That part is added in pence: 10.10 and 20.20 become 1010 + 2020 = 3030, which gives 30.30.
    return {online + o.online, shopifyPos + o.shopifyPos, barTab + o.barTab, posSale + o.posSale,
        appOther + o.appOther, unknown + o.unknown, appZeroedUnits + o.appZeroedUnits,
        customSaleRevenue + o.customSaleRevenue, customSaleOrders + o.customSaleOrders, cogs + o.cogs,
        cogsEstimated + o.cogsEstimated, costedUnits + o.costedUnits, uncostedUnits + o.uncostedUnits,
        pounds(pence::fromPounds(totalRevenueExVat()) + pence::fromPounds(o.totalRevenueExVat()))};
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

double DailyChannelSales::totalRevenueExVat() const
{
    // A recorded 0 is returned as it is; only an absent value leads to the fallback.
    if (revenueExVat)
        return *revenueExVat;
    return pounds(VatBreakdown::ofGross(pence::fromPounds(totalRevenue()), VatRate::standard()).netPence);
}

std::optional<double> DailyChannelSales::grossProfit() const
{
    // With nothing costed, the whole revenue would pass for profit. One costed unit is enough to
    // give a figure.
    if (costedUnits < 1)
        return std::nullopt;
    return pounds(pence::fromPounds(totalRevenueExVat()) - pence::fromPounds(cogs));
}

std::optional<double> DailyChannelSales::grossMarginPercent() const
{
    // Revenue of zero or less gives none, which avoids a division by zero and a percentage with
    // its sign turned. For 120.00 of revenue and 90.00 of cost, (12000 - 9000) / 12000 × 100 is
    // 25; a cost above the revenue gives a negative margin.
    const qint64 revenue = pence::fromPounds(totalRevenueExVat());
    if (costedUnits <= 0 || revenue <= 0)
        return std::nullopt;
    return double(revenue - pence::fromPounds(cogs)) / double(revenue) * 100;
}

DailyChannelSales DailyChannelSales::fromJson(const QJsonObject& json)
{
    DailyChannelSales s;
    forEachField(s, [&](std::string_view key, auto& v) {
        const QJsonValue value = json.value(QLatin1String(key.data(), qsizetype(key.size())));
        // Text, null or a missing key leaves the default in place. For revenueExVat that is none,
        // so totalRevenueExVat then works from the channel sums.
        if (!value.isDouble())
            return;
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, qint64>)
            v = countOf(value.toDouble());
        else
            v = value.toDouble();
    });
    return s;
}

void DailyChannelSales::setJsonFigure(qsizetype position, std::string_view key, double value)
{
    const FieldRef* field = nullptr;
    // The range is checked before the table is indexed, and the key is still compared, so a wrong
    // position costs a search but never sets the wrong figure.
    if (position >= 0 && position < qsizetype(std::size(kFields)) && kFields[position].key == key)
        field = &kFields[position];
    else
        field = std::find_if(std::begin(kFields), std::end(kFields), [&](const FieldRef& f) { return f.key == key; });
    if (field == std::end(kFields))
        return;
    if (field->amount)
        this->*field->amount = value;
    else if (field->count)
        this->*field->count = countOf(value);
    else
        this->*field->knownAmount = value;
}

QByteArray DailyChannelSales::toJson() const
{
    JsonTextWriter out;
    writeJson(out);
    return out.take();
}

void DailyChannelSales::writeJson(JsonTextWriter& out) const
{
    out.beginObject();
    // forEachField needs a mutable record, so this const method walks a copy.
    DailyChannelSales copy = *this;
    forEachField(copy, [&](std::string_view key, auto& v) {
        using Field = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<Field, std::optional<double>>) {
            if (v) {
                out.key(key.data());
                out.number(*v);
            }
        } else {
            out.key(key.data());
            if constexpr (std::is_same_v<Field, double>)
                out.number(v);
            else
                out.integer(v);
        }
    });
    out.endObject();
}

void DailyChannelTally::addRevenue(SalesChannel channel, qint64 pence)
{
    // The enum value is the array index, so the channel names that size the array must be as many
    // as the channels.
    qint64& sum = channelPence_[size_t(channel)];
    sum = pence::add(sum, pence);
}

void DailyChannelTally::addCustomSale(qint64 pence)
{
    // The channel sums are not touched here, so a custom order's revenue must also be given to
    // addRevenue.
    customSalePence_ = pence::add(customSalePence_, pence);
    customSaleOrders_ = pence::add(customSaleOrders_, 1);
}

void DailyChannelTally::addZeroedUnits(qint64 units) { appZeroedUnits_ = pence::add(appZeroedUnits_, units); }

void DailyChannelTally::addRevenueExVat(qint64 pence) { revenueExVatPence_ = pence::add(revenueExVatPence_, pence); }

void DailyChannelTally::addCosted(double cost, qint64 units, bool estimated)
{
    // Line costs stay unrounded until sales(): three units at 0.333 on separate lines sum to 0.999
    // and come out as 1.00, where rounding each line would give 0.99. An estimated cost goes into
    // both sums, which keeps cogsEstimated a part of cogs.
    const double lineCost = cost * double(units);
    cogs_ += lineCost;
    if (estimated)
        cogsEstimated_ += lineCost;
    costedUnits_ = pence::add(costedUnits_, units);
}

void DailyChannelTally::addUncosted(qint64 units) { uncostedUnits_ = pence::add(uncostedUnits_, units); }

void DailyChannelTally::add(const DailyChannelSales& s)
{
    for (size_t i = 0; i < channelPence_.size(); ++i)
        addRevenue(SalesChannel(i), pence::fromPounds(s.revenue(SalesChannel(i))));
    appZeroedUnits_ = pence::add(appZeroedUnits_, s.appZeroedUnits);
    customSalePence_ = pence::add(customSalePence_, pence::fromPounds(s.customSaleRevenue));
    customSaleOrders_ = pence::add(customSaleOrders_, s.customSaleOrders);
    addRevenueExVat(pence::fromPounds(s.totalRevenueExVat()));
    cogs_ += s.cogs;
    cogsEstimated_ += s.cogsEstimated;
    costedUnits_ = pence::add(costedUnits_, s.costedUnits);
    uncostedUnits_ = pence::add(uncostedUnits_, s.uncostedUnits);
}

DailyChannelSales DailyChannelTally::sales() const
{
    DailyChannelSales s;
    // The record starts at zero and each channel is added to once, so this sets the channel
    // amounts.
    for (size_t i = 0; i < channelPence_.size(); ++i)
        s = s.addingTo(SalesChannel(i), pounds(channelPence_[i]));
    s.appZeroedUnits = appZeroedUnits_;
    s.customSaleRevenue = pounds(customSalePence_);
    s.customSaleOrders = customSaleOrders_;
    s.cogs = roundedPounds(cogs_);
    s.cogsEstimated = roundedPounds(cogsEstimated_);
    s.costedUnits = costedUnits_;
    s.uncostedUnits = uncostedUnits_;
    // This is set even for an empty tally, which therefore reports 0 rather than an unrecorded
    // value.
    s.revenueExVat = pounds(revenueExVatPence_);
    return s;
}

} // namespace ravelin
