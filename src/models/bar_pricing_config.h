#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <array>

namespace ravelin {

// Which figure of a bottle the shot formula starts from.
enum class PricingBase { retail, cost };
inline constexpr std::array<const char*, 2> kPricingBaseNames = {"retail", "cost"};

// How a bottle opened behind the bar is priced by the shot (part of the accounting
// settings, under "barPricing"): shots per bottle size, and the divisor of the shot
// price.
struct BarPricingConfig {
    static inline const QString kBase = QStringLiteral("base");
    static inline const QString kSizeShots = QStringLiteral("sizeShots");
    static inline const QString kPriceDivisor = QStringLiteral("priceDivisor");
    // The divisor's key in older documents.
    static inline const QString kMultiplier = QStringLiteral("multiplier");
    static inline const QString kMeasureMl = QStringLiteral("measureMl");
    static constexpr int kStandardSizeCl = 70;
    static constexpr int kStandardShots = 26;

    static QMap<int, int> defaultSizeShots() { return {{70, 26}, {50, 18}}; }

    PricingBase base = PricingBase::retail;
    // Bottle size in whole centilitres → shots per bottle, each at least 1.
    QMap<int, int> sizeShots = defaultSizeShots();
    double priceDivisor = 10;
    int measureMl = 25;

    bool operator==(const BarPricingConfig&) const = default;

    // The table's count for the size; otherwise the 70 cl count (26 without one),
    // unchanged for a size below 1, else scaled to the size, rounded half away from
    // zero and at least 1.
    qint64 shotsForSizeCl(int sizeCl) const;

    QVariantMap toMap() const;
    // Throws ravelin::Error for a value of the wrong kind: a size that is not a whole
    // number, a shot count that is not a number of 1 or more, a divisor or measure that
    // is not a finite number. An unknown base reads as retail; a missing table gives
    // the default one, a stored table replaces it whole.
    static BarPricingConfig fromMap(const QVariantMap& map);
};

} // namespace ravelin
