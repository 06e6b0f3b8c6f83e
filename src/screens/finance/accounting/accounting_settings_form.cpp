/*
 * Turns the accounting settings into editable texts and folds edited texts back into settings.
 * fieldsOf writes a config out as texts; foldedInto copies a config and reads each text through
 * small parsers that return nothing when a text does not read, in which case the config's own
 * value stays. Nothing is shared between calls and the config passed in is left unchanged. Rates
 * move two decimal places on the way out and two back, so both directions must change together.
 */
#include "screens/finance/accounting/accounting_settings_form.h"

#include "utils/exact_decimal.h"
#include "utils/money_text.h"

#include <algorithm>
#include <optional>

namespace ravelin::finance {

namespace {

// Number fields take digits and the point only: no sign, no comma.
std::optional<double> number(const QString& text)
{
    const std::optional<ExactDecimal> value = readUnsignedDecimal(text.trimmed());
    return value ? std::optional(value->toDouble()) : std::nullopt;
}

// The fields of whole numbers take digits only.
std::optional<int> wholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The digit check comes before toInt because toInt alone would accept a sign, as in "+5" or
    // "-5".
    if (trimmed.isEmpty() || std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
        return std::nullopt;
    // Digits alone can still overflow an int: "99999999999" passes the check above, fails here and
    // reads as nothing.
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// A fraction written as a percentage, exactly: 0.19 as 19, not 19.000000000000004.
QString percentOf(double fraction)
{
    // The decimal point is moved on the exact decimal, not by multiplying a double; the
    // multiplication is only the fallback when no exact form is available.
    const std::optional<ExactDecimal> exact = exactDecimalOf(fraction);
    return exact ? exact->shifted(2).text() : money::plainNumber(fraction * 100);
}

// The way back from percentOf: "19" is shifted to 0.19 as a decimal and only then becomes a
// double, so no division adds a rounding error. Blank or unreadable text gives nothing.
std::optional<double> fractionOf(const QString& percent)
{
    const std::optional<ExactDecimal> value = readUnsignedDecimal(percent.trimmed());
    return value ? std::optional(value->shifted(-2).toDouble()) : std::nullopt;
}

// For texts that may not become blank: "  " keeps the current value, " Bar " becomes "Bar".
QString trimmedOr(const QString& text, const QString& current)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? current : trimmed;
}

} // namespace

AccountingSettingsFields fieldsOf(const AccountingConfig& c)
{
    using money::plainNumber;
    AccountingSettingsFields f;
    f.barName = c.barIdentity.barName;
    f.barTag = c.barIdentity.barTag;
    f.pensionProvider = c.pension.providerName;
    f.pensionSchemeReference = c.pension.schemeReference;
    f.employeePercent = plainNumber(c.pension.employeePercent);
    f.employerPercent = plainNumber(c.pension.employerPercent);
    f.priceDivisor = plainNumber(c.barPricing.priceDivisor);
    f.shotsPer70cl = QString::number(c.barPricing.shotsForSizeCl(70));
    f.shotsPer50cl = QString::number(c.barPricing.shotsForSizeCl(50));
    f.measureMl = QString::number(c.barPricing.measureMl);
    f.mainRatePercent = percentOf(c.corpTaxMainRate);
    f.smallRatePercent = percentOf(c.corpTaxSmallRate);
    f.smallProfitsLimit = plainNumber(c.corpTaxSmallProfitsThreshold);
    f.marginalUpperLimit = plainNumber(c.corpTaxMarginalUpperThreshold);
    // An absent override shows as empty text, which foldedInto reads back as no override; an
    // override of 0 shows as a number and so stays distinct.
    f.manualOverride = c.corpTaxManualOverride ? plainNumber(*c.corpTaxManualOverride) : QString();
    f.loyaltyPointValue = plainNumber(c.loyaltyRedemptionRate);
    f.tastingShotsPerPerson = plainNumber(c.tastingShotsPerPerson);
    f.tastingPricePerPerson = plainNumber(c.tastingPricePerPerson);
    return f;
}

// Only text that reads as a number can be refused here: "0" and "0.0" are, while blank or "abc"
// gives no message and foldedInto quietly keeps the saved divisor.
std::optional<QString> divisorProblem(const QString& text)
{
    const std::optional<double> divisor = number(text);
    if (divisor && !(*divisor > 0))
        return QStringLiteral("The divisor must be above 0: at 0 each shot would sell at the whole bottle's price. "
                              "The saved divisor stays.");
    return std::nullopt;
}

// Every fallback reads from config, never from the half-changed copy, so the order of the
// assignments does not affect the result.
AccountingConfig foldedInto(const AccountingConfig& config, const AccountingSettingsFields& f)
{
    AccountingConfig c = config;
    c.barIdentity = config.barIdentity.copyWith(
        trimmedOr(f.barName, config.barIdentity.barName), trimmedOr(f.barTag, config.barIdentity.barTag));

    // Unlike the bar's name and tag, these two may be cleared: blank text is stored as blank.
    c.pension.providerName = f.pensionProvider.trimmed();
    c.pension.schemeReference = f.pensionSchemeReference.trimmed();
    c.pension.employeePercent = number(f.employeePercent).value_or(config.pension.employeePercent);
    c.pension.employerPercent = number(f.employerPercent).value_or(config.pension.employerPercent);

    // The refusal has to be tested first, since "0" reads as a valid number and value_or alone
    // would store it.
    c.barPricing.priceDivisor = divisorProblem(f.priceDivisor) ? config.barPricing.priceDivisor
                                                              : number(f.priceDivisor).value_or(config.barPricing.priceDivisor);
    c.barPricing.measureMl = wholeNumber(f.measureMl).value_or(config.barPricing.measureMl);
    // "0" reads as a whole number but fails the lower bound, so the count the current table gives
    // for that size is kept.
    const auto shots = [&](const QString& text, int size) {
        const std::optional<int> typed = wholeNumber(text);
        return typed && *typed >= 1 ? *typed : int(config.barPricing.shotsForSizeCl(size));
    };
    // The whole table is replaced, so entries for sizes other than 70 and 50 are dropped.
    c.barPricing.sizeShots = {{70, shots(f.shotsPer70cl, 70)}, {50, shots(f.shotsPer50cl, 50)}};

    c.corpTaxMainRate = fractionOf(f.mainRatePercent).value_or(config.corpTaxMainRate);
    c.corpTaxSmallRate = fractionOf(f.smallRatePercent).value_or(config.corpTaxSmallRate);
    c.corpTaxSmallProfitsThreshold = number(f.smallProfitsLimit).value_or(config.corpTaxSmallProfitsThreshold);
    c.corpTaxMarginalUpperThreshold = number(f.marginalUpperLimit).value_or(config.corpTaxMarginalUpperThreshold);
    // Three outcomes: blank removes the override, a number replaces it, and unreadable text such
    // as "12a" matches neither branch and leaves the copied one in place.
    if (f.manualOverride.trimmed().isEmpty())
        c.corpTaxManualOverride.reset();
    else if (const std::optional<double> typed = number(f.manualOverride))
        c.corpTaxManualOverride = typed;

    // The upper bound is inclusive, and 0 is accepted; a larger value is not capped but ignored in
    // favour of the current one.
    const std::optional<double> point = number(f.loyaltyPointValue);
    c.loyaltyRedemptionRate =
        point && *point <= AccountingConfig::kMostPointValuePounds ? *point : config.loyaltyRedemptionRate;
    c.tastingShotsPerPerson = number(f.tastingShotsPerPerson).value_or(config.tastingShotsPerPerson);
    c.tastingPricePerPerson = number(f.tastingPricePerPerson).value_or(config.tastingPricePerPerson);
    return c;
}

} // namespace ravelin::finance
