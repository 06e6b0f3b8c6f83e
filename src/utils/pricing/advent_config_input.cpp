/*
 * Turns the gift-set defaults into the texts of an input form and reads such texts back. Reading
 * goes field by field through two parsers that trim the text and throw an Error carrying the
 * field's label, so the first bad field ends the read and no partly filled config is returned.
 */
#include "utils/pricing/advent_config_input.h"

#include "platform/error.h"
#include "utils/money_text.h"


#include <cmath>

namespace ravelin::pricing {

namespace {

const QString kConsumablesField = QStringLiteral("Sample bottles + box");
const QString kMarginField = QStringLiteral("Margin");
const QString kSetsPerBottleField = QStringLiteral("Samples per 70cl bottle");
const QString kFlightSizeField = QStringLiteral("Tasting flight size");

double decimal(const QString& text, const QString& field)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        throw Error(QStringLiteral("%1 is not a number: enter it as digits, such as 4.50.").arg(field));
    return value;
}

qint64 whole(const QString& text, const QString& field, qint64 most)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("%1 is not a whole number.").arg(field));
    // Empty text and "4.5" have already failed to parse; this refuses 0, negatives and counts
    // above the field's own limit.
    if (value < 1 || value > most)
        throw Error(QStringLiteral("%1 must be between 1 and %2.").arg(field).arg(most));
    return value;
}

} // namespace

AdventConfigInput adventConfigInput(const AdventConfig& config)
{
    return {money::plainNumber(config.consumablesExVat), money::plainNumber(config.marginPct),
        QString::number(config.setsPerBottle), QString::number(config.flightSize)};
}

AdventConfig readAdventConfigInput(const AdventConfigInput& input)
{
    AdventConfig config;
    config.consumablesExVat = decimal(input.consumablesExVat, kConsumablesField);
    config.marginPct = decimal(input.marginPct, kMarginField);
    // decimal() sets no upper bound, so the limit is kept here: 99.9 passes, 100 throws.
    if (config.marginPct >= 100)
        throw Error(QStringLiteral("%1 must be below 100%: no selling price gives a margin of 100% or more.")
                        .arg(kMarginField));
    config.setsPerBottle = whole(input.setsPerBottle, kSetsPerBottleField, AdventConfig::kMostSetsPerBottle);
    config.flightSize = whole(input.flightSize, kFlightSizeField, AdventConfig::kMostFlightSize);
    return config;
}

} // namespace ravelin::pricing
