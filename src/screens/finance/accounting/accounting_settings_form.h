#pragma once

#include "models/accounting_config.h"

#include <QString>

#include <optional>

namespace ravelin::finance {

// The typed fields of the accounting settings form, as texts.
struct AccountingSettingsFields {
    QString barName;
    QString pensionProvider;
    QString pensionSchemeReference;
    QString employeePercent;
    QString employerPercent;
    QString barTag;
    QString priceDivisor;
    QString shotsPer70cl;
    QString shotsPer50cl;
    QString measureMl;
    QString mainRatePercent;
    QString smallRatePercent;
    QString smallProfitsLimit;
    QString marginalUpperLimit;
    QString manualOverride;
    QString loyaltyPointValue;
    QString tastingShotsPerPerson;
    QString tastingPricePerPerson;

    bool operator==(const AccountingSettingsFields&) const = default;
};

// The fields filled from the settings: numbers in their plain form (25, 1.5), the two
// rates as percentages (0.19 as 19), the shot counts by the table's rule for 70 and
// 50 cl, an empty override when there is none.
AccountingSettingsFields fieldsOf(const AccountingConfig& config);

// Why the shot price divisor's text is refused, or none: a divisor of 0 would price
// each shot at the whole bottle, as a divisor of 1 does.
std::optional<QString> divisorProblem(const QString& text);

// The fields folded into the settings: a field that does not read as its number (or
// that is blank, for the bar's name and tag) keeps the value it would change; an
// empty override removes it; the shot table becomes exactly 70 and 50 cl. Number
// fields read digits and the point only (whole numbers digits only): no sign, no
// comma. A shot count below 1, a divisor of 0 and a point value above the most a
// point may be worth do not read.
AccountingConfig foldedInto(const AccountingConfig& config, const AccountingSettingsFields& fields);

} // namespace ravelin::finance
