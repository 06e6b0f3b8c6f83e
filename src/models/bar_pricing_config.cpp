/*
 * Converts the bar pricing settings to and from a stored map, and works out how many shots a
 * bottle size gives. Reading starts from a default config and replaces the fields the map holds,
 * so an absent entry keeps its default and a bad one throws before any config is returned. The
 * size table read here is the one the shot count later looks up or scales from.
 */
#include "models/bar_pricing_config.h"

#include "models/stored_fields.h"
#include "platform/error.h"

#include <cmath>
#include <limits>

namespace ravelin {

namespace {

Error wrongValue(const QString& what) { return Error(QStringLiteral("The stored bar pricing's %1.").arg(what)); }

// A stored number as a whole number of int range, cut toward zero.
int storedInt(const QVariant& value, const QString& what)
{
    const int type = value.typeId();
    const bool number = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double;
    const double whole = std::trunc(value.toDouble());
    // The range is checked before the cast, because converting a double outside int range is
    // undefined. A stored 25.9 gives 25, while text, NaN or 3000000000 throws.
    if (!number || !std::isfinite(whole) || std::abs(whole) > double(std::numeric_limits<int>::max()))
        throw wrongValue(what);
    return int(whole);
}

QMap<int, int> readSizeShots(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QVariantMap)
        throw wrongValue(QStringLiteral("shots per size are not a table"));
    QMap<int, int> table;
    const QVariantMap map = stored.toMap();
    for (auto entry = map.begin(); entry != map.end(); ++entry) {
        bool ok = false;
        const int size = entry.key().toInt(&ok);
        if (!ok)
            throw wrongValue(QStringLiteral("size \"%1\" is not a whole number").arg(entry.key()));
        const int shots = storedInt(entry.value(), QStringLiteral("shots for %1 cl are not a number").arg(size));
        if (shots < 1)
            throw wrongValue(QStringLiteral("shots for %1 cl are fewer than 1").arg(size));
        // Keys such as "070" and "70" both parse to 70; the map runs in text order, so the later
        // one, "70", wins.
        table.insert(size, shots);
    }
    return table;
}

} // namespace

// With the default table 75 cl is not listed, so the 70 cl count is scaled: (2 × 75 × 26 + 70) /
// 140 = 3970 / 140, cut to 28. Widening the size first keeps the whole product in 64 bits.
qint64 BarPricingConfig::shotsForSizeCl(int sizeCl) const
{
    if (const auto found = sizeShots.constFind(sizeCl); found != sizeShots.constEnd())
        return *found;
    const qint64 standard = sizeShots.value(kStandardSizeCl, kStandardShots);
    if (sizeCl < 1)
        return standard;
    // size × count ÷ 70, rounded half away from zero, in whole numbers.
    const qint64 scaled = (2 * qint64(sizeCl) * standard + kStandardSizeCl) / (2 * kStandardSizeCl);
    // A size of 1 cl gives (52 + 70) / 140 = 0, which is raised to 1 here.
    return std::max<qint64>(1, scaled);
}

// The older divisor key is not written, so reading an old map and storing it again moves the value
// to the current key.
QVariantMap BarPricingConfig::toMap() const
{
    QVariantMap table;
    for (auto entry = sizeShots.begin(); entry != sizeShots.end(); ++entry)
        table.insert(QString::number(entry.key()), qint64(entry.value()));
    return {{kBase, stored::enumName(base, kPricingBaseNames)}, {kSizeShots, table}, {kPriceDivisor, priceDivisor},
        {kMeasureMl, qint64(measureMl)}};
}

BarPricingConfig BarPricingConfig::fromMap(const QVariantMap& map)
{
    BarPricingConfig config;
    config.base = stored::enumValue(map, kBase, kPricingBaseNames, config.base);
    const QVariant table = map.value(kSizeShots);
    if (table.isValid() && !table.isNull())
        config.sizeShots = readSizeShots(table);
    // The older key is consulted just when the current one is absent or null; if both hold a
    // value, the current one wins.
    const QString divisorKey = map.value(kPriceDivisor).isNull() ? kMultiplier : kPriceDivisor;
    if (const std::optional<double> divisor = stored::checkedPounds(map, divisorKey)) {
        if (!std::isfinite(*divisor))
            throw wrongValue(QStringLiteral("price divisor is not a finite number"));
        config.priceDivisor = *divisor;
    }
    const QVariant measure = map.value(kMeasureMl);
    if (measure.isValid() && !measure.isNull())
        config.measureMl = storedInt(measure, QStringLiteral("measure is not a number"));
    return config;
}

} // namespace ravelin
