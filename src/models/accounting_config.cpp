/*
 * Stores the accounting settings as a map and reads them back, with the struct's defaults kept for
 * what is missing or cannot be read. Both ways of loading go through read, which catches a failure
 * field by field, notes the first reason and carries on. fromMap then turns that reason into an
 * exception, so it suits callers that must not go on with a partly read document, while read suits
 * those that want whatever can be had.
 */
#include "models/accounting_config.h"

#include "models/stored_fields.h"
#include "platform/error.h"

#include <cmath>
#include <functional>

namespace ravelin {

namespace {

// A stored pound value above 0 and at most the most a point may be worth; anything
// else (not finite, 0 or below, above the most) reads as unset.
double pointValue(double stored)
{
    // 0.01 and 100 are kept; 100.01, -1 and NaN give 0. The upper bound is included, the lower one
    // is not.
    return std::isfinite(stored) && stored > 0 && stored <= AccountingConfig::kMostPointValuePounds ? stored : 0;
}

QMap<QString, RevenueStream> readChannels(const QVariantMap& stored)
{
    QMap<QString, RevenueStream> channels;
    for (auto entry = stored.begin(); entry != stored.end(); ++entry) {
        // A value that is not text fails the whole map: the throw discards the channels gathered
        // so far and read keeps the default map. A text that names no known stream only makes its
        // own channel count as online.
        if (entry.value().typeId() != QMetaType::QString)
            throw Error(QStringLiteral("The stream of the channel \"%1\" is not text.").arg(entry.key()));
        channels.insert(entry.key(),
            stored::enumFromName<RevenueStream>(entry.value().toString(), kRevenueStreamNames)
                .value_or(RevenueStream::online));
    }
    return channels;
}

} // namespace

QVariantMap AccountingConfig::toMap() const
{
    QVariantMap channels;
    for (auto entry = channelStreamMap.begin(); entry != channelStreamMap.end(); ++entry)
        channels.insert(entry.key(), stored::enumName(entry.value(), kRevenueStreamNames));
    QVariantMap map{{kRevenueSource, stored::enumName(revenueSource, kRevenueSourceModeNames)},
        {kCashMode, stored::enumName(cashMode, kCashModeNames)},
        {kStockSource, stored::enumName(stockSource, kStockSourceNames)}, {kBarPricing, barPricing.toMap()},
        {kPension, pension.toMap()}, {kBarIdentity, barIdentity.toMap()}, {kChannelStreamMap, channels},
        {kCorpTaxMainRate, corpTaxMainRate}, {kCorpTaxSmallRate, corpTaxSmallRate},
        {kCorpTaxSmallProfitsThreshold, corpTaxSmallProfitsThreshold},
        {kCorpTaxMarginalUpperThreshold, corpTaxMarginalUpperThreshold}, {kGiftCardEnabled, giftCardEnabled},
        {kLoyaltyRedemptionRate, loyaltyRedemptionRate}, {kTastingShotsPerPerson, tastingShotsPerPerson},
        {kTastingPricePerPerson, tastingPricePerPerson}};
    stored::putPounds(map, kCorpTaxManualOverride, corpTaxManualOverride);
    return map;
}

AccountingConfig::Reading AccountingConfig::read(const QVariantMap& map)
{
    Reading reading;
    AccountingConfig& c = reading.config;
    // Each field alone, so that one that cannot be read leaves the others as stored.
    const auto field = [&](const QString& key, const std::function<void()>& take) {
        try {
            // Each take assigns its member only after the reading has succeeded, so a throw leaves
            // the default in place.
            take();
        } catch (const std::exception& e) {
            // The order of the calls below decides which failure is reported: if pension and
            // barIdentity both fail, the problem names pension.
            if (reading.problem.isEmpty())
                reading.problem = QStringLiteral("%1: %2").arg(key, errorMessage(e));
        }
    };
    const auto number = [&](const QString& key, double& into) {
        // into still holds the struct's default at this point, so a missing corpTaxMainRate stays
        // at 0.25.
        field(key, [&] { into = stored::checkedPounds(map, key).value_or(into); });
    };
    // The three modes take their defaults as fallback and are read outside field, so they add
    // nothing to the problem.
    c.revenueSource = stored::enumValue(map, kRevenueSource, kRevenueSourceModeNames, c.revenueSource);
    c.cashMode = stored::enumValue(map, kCashMode, kCashModeNames, c.cashMode);
    c.stockSource = stored::enumValue(map, kStockSource, kStockSourceNames, c.stockSource);
    field(kBarPricing, [&] {
        // The local variable shares its name with the namespace, but a name before :: is looked up
        // among namespaces and types only, so the call still reaches the namespace.
        if (const std::optional<QVariantMap> stored = stored::checkedMap(map, kBarPricing))
            c.barPricing = BarPricingConfig::fromMap(*stored);
    });
    field(kPension, [&] {
        if (const std::optional<QVariantMap> stored = stored::checkedMap(map, kPension))
            c.pension = PensionSchemeConfig::fromMap(*stored);
    });
    field(kBarIdentity, [&] {
        if (const std::optional<QVariantMap> stored = stored::checkedMap(map, kBarIdentity))
            c.barIdentity = BarIdentity::fromMap(*stored);
    });
    field(kChannelStreamMap, [&] {
        if (const std::optional<QVariantMap> stored = stored::checkedMap(map, kChannelStreamMap))
            c.channelStreamMap = readChannels(*stored);
    });
    number(kCorpTaxMainRate, c.corpTaxMainRate);
    number(kCorpTaxSmallRate, c.corpTaxSmallRate);
    number(kCorpTaxSmallProfitsThreshold, c.corpTaxSmallProfitsThreshold);
    number(kCorpTaxMarginalUpperThreshold, c.corpTaxMarginalUpperThreshold);
    // No fallback number here: a missing override has to stay unset, because 0 would be a
    // provision of nothing and not the absence of an override.
    field(kCorpTaxManualOverride, [&] { c.corpTaxManualOverride = stored::checkedPounds(map, kCorpTaxManualOverride); });
    field(kGiftCardEnabled, [&] { c.giftCardEnabled = stored::checkedFlag(map, kGiftCardEnabled).value_or(true); });
    // A missing rate and one outside pointValue's range both end as 0, without a problem being
    // noted; only a value that cannot be read as pounds is reported.
    field(kLoyaltyRedemptionRate,
        [&] { c.loyaltyRedemptionRate = pointValue(stored::checkedPounds(map, kLoyaltyRedemptionRate).value_or(0)); });
    number(kTastingShotsPerPerson, c.tastingShotsPerPerson);
    number(kTastingPricePerPerson, c.tastingPricePerPerson);
    return reading;
}

AccountingConfig AccountingConfig::fromMap(const QVariantMap& map)
{
    Reading reading = read(map);
    if (!reading.problem.isEmpty())
        throw Error(reading.problem);
    // config is a member of a local and not a local itself, so without the move it would be
    // copied.
    return std::move(reading.config);
}

} // namespace ravelin
