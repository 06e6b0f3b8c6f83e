/*
 * Looks up, edits and stores card-fee rates by payment method. Edits leave the object they are
 * called on untouched: withRate builds on withoutRate, and both return a new value stamped with
 * the caller's time. toMap and fromMap share the key constants, so changing a key's text would
 * leave entries already stored under the old one unread.
 */
#include "models/sales/payment_rate_config.h"

#include "models/online_store/shopify_payout.h"
#include "models/stored_fields.h"

#include <algorithm>

namespace ravelin {

QString PaymentMethodRate::label() const
{
    // A display name that is set but empty still wins over the usual name.
    if (displayName)
        return *displayName;
    return ShopifyPayoutTransaction::displayNameFor(method);
}

QVariantMap PaymentMethodRate::toMap() const
{
    QVariantMap map{
        {kMethod, method},
        {kOnlineRatePct, onlineRatePct},
        {kOnlineFixedGbp, onlineFixedGbp},
        {kInPersonRatePct, inPersonRatePct},
        {kInPersonFixedGbp, inPersonFixedGbp},
    };
    stored::putText(map, kDisplayName, displayName);
    return map;
}

PaymentMethodRate PaymentMethodRate::fromMap(const QVariantMap& map)
{
    PaymentMethodRate rate;
    rate.method = stored::text(map, kMethod);
    rate.onlineRatePct = stored::pounds(map, kOnlineRatePct);
    rate.onlineFixedGbp = stored::pounds(map, kOnlineFixedGbp);
    rate.inPersonRatePct = stored::pounds(map, kInPersonRatePct);
    rate.inPersonFixedGbp = stored::pounds(map, kInPersonFixedGbp);
    rate.displayName = stored::optionalText(map, kDisplayName);
    return rate;
}

std::optional<PaymentMethodRate> PaymentRateConfig::rateFor(const QString& method) const
{
    for (const PaymentMethodRate& rate : rates) {
        // The match is case-sensitive: "Visa" does not find "visa".
        if (rate.method == method)
            return rate;
    }
    return std::nullopt;
}

PaymentRateConfig PaymentRateConfig::withRate(const PaymentMethodRate& rate, const QDateTime& now) const
{
    // Removing first leaves one rate for the method even if the list held duplicates. With amex
    // and visa held, a new visa rate replaces the old one and sorts after amex.
    PaymentRateConfig next = withoutRate(rate.method, now);
    next.rates.append(rate);
    std::stable_sort(next.rates.begin(), next.rates.end(),
        [](const PaymentMethodRate& a, const PaymentMethodRate& b) { return a.method < b.method; });
    return next;
}

PaymentRateConfig PaymentRateConfig::withoutRate(const QString& method, const QDateTime& now) const
{
    // The new time is set even when no rate matches, so a copy with the same rates can still
    // compare unequal.
    PaymentRateConfig next{rates, now};
    next.rates.removeIf([&](const PaymentMethodRate& rate) { return rate.method == method; });
    return next;
}

QVariantMap PaymentRateConfig::toMap() const
{
    QVariantList list;
    list.reserve(rates.size());
    for (const PaymentMethodRate& rate : rates)
        list.append(rate.toMap());
    return {{kRates, list}, {kLastUpdated, stored::isoText(lastUpdated.toLocalTime())}};
}

PaymentRateConfig PaymentRateConfig::fromMap(const QVariantMap& map, const QDateTime& readAt)
{
    PaymentRateConfig config;
    // Entries keep their stored order here; the next withRate sorts them.
    for (const QVariantMap& entry : stored::mapList(map, kRates))
        config.rates.append(PaymentMethodRate::fromMap(entry));
    config.lastUpdated = stored::optionalDateTime(map, kLastUpdated).value_or(readAt);
    return config;
}

} // namespace ravelin
