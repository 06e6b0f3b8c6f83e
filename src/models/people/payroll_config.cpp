/*
 * Converts the payroll settings to and from a stored map and tells whether the details for bank
 * payments and for tax submissions are filled in. Reading starts from a default-constructed config
 * and replaces what the map supplies, so the defaults live in the struct alone. The overtime rule
 * is nested as a map of its own and handled by OvertimeRule.
 */
#include "models/people/payroll_config.h"

#include "models/stored_fields.h"

#include <algorithm>

namespace ravelin {

namespace {

// An empty text counts as not set, so a field that was cleared to "" does not make the settings
// look configured.
bool isSet(const std::optional<QString>& text) { return text && !text->isEmpty(); }

} // namespace

bool PayrollConfig::isBacsConfigured() const
{
    return isSet(employerSortCode) && isSet(employerAccountNumber);
}

bool PayrollConfig::isRtiConfigured() const
{
    return isSet(payeReference) && isSet(accountsOfficeRef);
}

QVariantMap PayrollConfig::toMap() const
{
    // These four keys are written whatever their values; the month is widened to qint64, the type
    // fromMap reads it back as.
    QVariantMap map{{kUseRtiTestEnvironment, useRtiTestEnvironment}, {kOvertime, overtime.toMap()},
        {kHolidayPayMethod, stored::enumName(holidayPayMethod, kHolidayPayMethodNames)},
        {kHolidayYearStartMonth, qint64(holidayYearStartMonth)}};
    stored::putText(map, kPayeReference, payeReference);
    stored::putText(map, kAccountsOfficeRef, accountsOfficeRef);
    stored::putText(map, kEmployerName, employerName);
    stored::putText(map, kEmployerSortCode, employerSortCode);
    stored::putText(map, kEmployerAccountNumber, employerAccountNumber);
    stored::putText(map, kEmployerAccountName, employerAccountName);
    stored::putText(map, kBacsServiceUserNumber, bacsServiceUserNumber);
    return map;
}

PayrollConfig PayrollConfig::fromMap(const QVariantMap& map)
{
    PayrollConfig config;
    config.payeReference = stored::checkedText(map, kPayeReference);
    config.accountsOfficeRef = stored::checkedText(map, kAccountsOfficeRef);
    config.employerName = stored::checkedText(map, kEmployerName);
    config.employerSortCode = stored::checkedText(map, kEmployerSortCode);
    config.employerAccountNumber = stored::checkedText(map, kEmployerAccountNumber);
    config.employerAccountName = stored::checkedText(map, kEmployerAccountName);
    config.bacsServiceUserNumber = stored::checkedText(map, kBacsServiceUserNumber);
    config.useRtiTestEnvironment = stored::checkedFlag(map, kUseRtiTestEnvironment).value_or(config.useRtiTestEnvironment);
    if (const std::optional<QVariantMap> overtime = stored::optionalMap(map, kOvertime))
        config.overtime = OvertimeRule::fromMap(*overtime);
    // There are two fallbacks here: a missing key skips the block, and a name that matches no
    // method falls through to value_or.
    if (const std::optional<QString> method = stored::checkedText(map, kHolidayPayMethod))
        config.holidayPayMethod = stored::enumFromName<HolidayPayMethod>(*method, kHolidayPayMethodNames)
                                      .value_or(config.holidayPayMethod);
    // The clamp runs on the 64-bit value before the cast, so a huge number cannot wrap into a
    // valid-looking month: 0 becomes 1 and 15 becomes 12.
    if (const std::optional<qint64> month = stored::checkedWhole(map, kHolidayYearStartMonth))
        config.holidayYearStartMonth = int(std::clamp<qint64>(*month, 1, 12));
    return config;
}

} // namespace ravelin
