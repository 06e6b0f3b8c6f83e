#pragma once

#include <QString>
#include <QVariantMap>

namespace ravelin {

// The shop-wide defaults for costing gift sets: one document, "config/advent".
struct AdventConfig {
    static inline const QString kCollection = QStringLiteral("config");
    static inline const QString kDocument = QStringLiteral("advent");
    static inline const QString kConsumablesExVat = QStringLiteral("consumablesExVat");
    static inline const QString kMarginPct = QStringLiteral("marginPct");
    static inline const QString kSetsPerBottle = QStringLiteral("setsPerBottle");
    static inline const QString kFlightSize = QStringLiteral("flightSize");
    static constexpr qint64 kMostSetsPerBottle = 1000;
    static constexpr qint64 kMostFlightSize = 100;

    // Sample bottles and box of one set, pounds ex VAT.
    double consumablesExVat = 4.0;
    double marginPct = 40.0;
    // Samples one 70 cl bottle yields, 1..1000.
    qint64 setsPerBottle = 26;
    // Samples in a new tasting flight, 1..100.
    qint64 flightSize = 6;

    bool operator==(const AdventConfig&) const = default;

    QVariantMap toMap() const;
    // Missing values take the defaults; the counts are cut to whole numbers and
    // clamped to their ranges. A value that is not a number throws ravelin::Error.
    static AdventConfig fromMap(const QVariantMap& map);
};

} // namespace ravelin
