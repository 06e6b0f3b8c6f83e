/*
 * Converts the pension scheme settings to and from the map they are kept in. Reading starts from a
 * default config and replaces each field for which the map has a value.
 */
#include "models/pension_scheme_config.h"

#include "models/stored_fields.h"

namespace ravelin {

QVariantMap PensionSchemeConfig::toMap() const
{
    // Values equal to the defaults are written too, so changing a default later does not alter
    // settings already saved.
    return {{kEnabled, enabled}, {kProviderName, providerName}, {kSchemeReference, schemeReference},
        {kTaxRelief, stored::enumName(taxRelief, kPensionTaxReliefNames)}, {kEmployeePercent, employeePercent},
        {kEmployerPercent, employerPercent}, {kUseQualifyingEarnings, useQualifyingEarnings}};
}

PensionSchemeConfig PensionSchemeConfig::fromMap(const QVariantMap& map)
{
    PensionSchemeConfig config;
    // The fallback is the field's own initial value, which keeps the defaults in one place, the
    // struct. Employee percent, for example, stays 5.0 when its key is missing.
    config.enabled = stored::checkedFlag(map, kEnabled).value_or(config.enabled);
    config.providerName = stored::checkedText(map, kProviderName).value_or(QString());
    config.schemeReference = stored::checkedText(map, kSchemeReference).value_or(QString());
    config.taxRelief = stored::enumValue(map, kTaxRelief, kPensionTaxReliefNames, config.taxRelief);
    config.employeePercent = stored::checkedPounds(map, kEmployeePercent).value_or(config.employeePercent);
    config.employerPercent = stored::checkedPounds(map, kEmployerPercent).value_or(config.employerPercent);
    config.useQualifyingEarnings = stored::checkedFlag(map, kUseQualifyingEarnings).value_or(config.useQualifyingEarnings);
    return config;
}

} // namespace ravelin
