#pragma once

#include "models/bar_identity.h"
#include "models/bar_pricing_config.h"
#include "models/pension_scheme_config.h"
#include "models/revenue_stream.h"
#include "models/stock_source.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// Where the accounts recognise sales: the till's settlements and the online store's
// orders, or categorised bank credits.
enum class RevenueSourceMode { posAndShopify, bankLedger };
inline constexpr std::array<const char*, 2> kRevenueSourceModeNames = {"posAndShopify", "bankLedger"};

// When till cash counts as revenue: when its deposit is categorised, or at day close.
enum class CashMode { onDeposit, onSaleReconcile };
inline constexpr std::array<const char*, 2> kCashModeNames = {"onDeposit", "onSaleReconcile"};

inline constexpr std::array<const char*, 2> kStockSourceNames = {"shopify", "appManaged"};

// The store's accounting settings: the document "accounting" of its "config"
// collection. Every key is written on every save; missing keys read as the defaults.
struct AccountingConfig {
    static inline const QString kRevenueSource = QStringLiteral("revenueSource");
    static inline const QString kCashMode = QStringLiteral("cashMode");
    static inline const QString kStockSource = QStringLiteral("stockSource");
    static inline const QString kBarPricing = QStringLiteral("barPricing");
    static inline const QString kPension = QStringLiteral("pension");
    static inline const QString kBarIdentity = QStringLiteral("barIdentity");
    static inline const QString kChannelStreamMap = QStringLiteral("channelStreamMap");
    static inline const QString kCorpTaxMainRate = QStringLiteral("corpTaxMainRate");
    static inline const QString kCorpTaxSmallRate = QStringLiteral("corpTaxSmallRate");
    static inline const QString kCorpTaxSmallProfitsThreshold = QStringLiteral("corpTaxSmallProfitsThreshold");
    static inline const QString kCorpTaxMarginalUpperThreshold = QStringLiteral("corpTaxMarginalUpperThreshold");
    static inline const QString kCorpTaxManualOverride = QStringLiteral("corpTaxManualOverride");
    static inline const QString kGiftCardEnabled = QStringLiteral("giftCardEnabled");
    static inline const QString kLoyaltyRedemptionRate = QStringLiteral("loyaltyRedemptionRate");
    static inline const QString kTastingShotsPerPerson = QStringLiteral("tastingShotsPerPerson");
    static inline const QString kTastingPricePerPerson = QStringLiteral("tastingPricePerPerson");

    // The most a point may be worth; a stored value above it is taken for a slip.
    static constexpr double kMostPointValuePounds = 100;

    RevenueSourceMode revenueSource = RevenueSourceMode::bankLedger;
    CashMode cashMode = CashMode::onDeposit;
    StockSource stockSource = StockSource::shopify;
    BarPricingConfig barPricing;
    PensionSchemeConfig pension;
    BarIdentity barIdentity;
    // Sales channel name → revenue stream; kept as read, nothing calculates with it.
    QMap<QString, RevenueStream> channelStreamMap;
    double corpTaxMainRate = 0.25;
    double corpTaxSmallRate = 0.19;
    double corpTaxSmallProfitsThreshold = 50000;
    double corpTaxMarginalUpperThreshold = 250000;
    // When set, the corporation tax provision itself, in pounds.
    std::optional<double> corpTaxManualOverride;
    bool giftCardEnabled = true;
    // Pounds per loyalty point; 0 means points cannot be redeemed and carry no liability.
    double loyaltyRedemptionRate = 0;
    double tastingShotsPerPerson = 1.5;
    // The usual tasting ticket, pounds with VAT; 0 means none.
    double tastingPricePerPerson = 0;

    bool operator==(const AccountingConfig&) const = default;

    QVariantMap toMap() const;

    // A stored document read field by field: every field that can be read, and for
    // the others their defaults and the reason the first of them could not be read.
    struct Reading;
    static Reading read(const QVariantMap& map);
    // The document whole; throws ravelin::Error naming the first field that cannot be
    // read (a value of the wrong kind).
    static AccountingConfig fromMap(const QVariantMap& map);
};

struct AccountingConfig::Reading {
    AccountingConfig config;
    // Empty when every field was read.
    QString problem;
};

} // namespace ravelin
