#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// The contracted card-fee rates of one payment method. The rate parts are fractions
// (0.015 is 1.5 %), the fixed parts pounds per transaction.
struct PaymentMethodRate {
    static inline const QString kMethod = QStringLiteral("method");
    static inline const QString kDisplayName = QStringLiteral("displayName");
    static inline const QString kOnlineRatePct = QStringLiteral("onlineRatePct");
    static inline const QString kOnlineFixedGbp = QStringLiteral("onlineFixedGbp");
    static inline const QString kInPersonRatePct = QStringLiteral("inPersonRatePct");
    static inline const QString kInPersonFixedGbp = QStringLiteral("inPersonFixedGbp");

    // The payment-method key as the payout transactions carry it ("visa", "shop_pay").
    QString method;
    double onlineRatePct = 0;
    double onlineFixedGbp = 0;
    double inPersonRatePct = 0;
    double inPersonFixedGbp = 0;
    std::optional<QString> displayName;

    bool operator==(const PaymentMethodRate&) const = default;

    // The display name when set, else the method's usual name (an unlisted key as it is).
    QString label() const;

    QVariantMap toMap() const;
    static PaymentMethodRate fromMap(const QVariantMap& map);
};

// The configured rates, one store document replaced whole on every change; the rates
// are kept sorted by method.
struct PaymentRateConfig {
    static inline const QString kRates = QStringLiteral("rates");
    static inline const QString kLastUpdated = QStringLiteral("lastUpdated");

    QList<PaymentMethodRate> rates;
    QDateTime lastUpdated;

    bool operator==(const PaymentRateConfig&) const = default;

    // The first rate of exactly that method; none without one.
    std::optional<PaymentMethodRate> rateFor(const QString& method) const;
    // A copy with the rate in place of any of its method, sorted by method.
    PaymentRateConfig withRate(const PaymentMethodRate& rate, const QDateTime& now) const;
    // A copy without the rates of that method.
    PaymentRateConfig withoutRate(const QString& method, const QDateTime& now) const;

    QVariantMap toMap() const;
    // A missing "rates" gives none; a missing "lastUpdated" the time given.
    static PaymentRateConfig fromMap(const QVariantMap& map, const QDateTime& readAt);
};

} // namespace ravelin
