#pragma once

#include "models/people/holiday_pay_method.h"
#include "models/people/overtime_rule.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// The payroll settings, the document "payroll" of the shared "config" collection. The
// workplace pension scheme is kept with the accounting settings instead.
struct PayrollConfig {
    static inline const QString kPayeReference = QStringLiteral("payeReference");
    static inline const QString kAccountsOfficeRef = QStringLiteral("accountsOfficeRef");
    static inline const QString kEmployerName = QStringLiteral("employerName");
    static inline const QString kEmployerSortCode = QStringLiteral("employerSortCode");
    static inline const QString kEmployerAccountNumber = QStringLiteral("employerAccountNumber");
    static inline const QString kEmployerAccountName = QStringLiteral("employerAccountName");
    static inline const QString kBacsServiceUserNumber = QStringLiteral("bacsServiceUserNumber");
    static inline const QString kUseRtiTestEnvironment = QStringLiteral("useRtiTestEnvironment");
    static inline const QString kOvertime = QStringLiteral("overtime");
    static inline const QString kHolidayPayMethod = QStringLiteral("holidayPayMethod");
    static inline const QString kHolidayYearStartMonth = QStringLiteral("holidayYearStartMonth");

    std::optional<QString> payeReference;
    std::optional<QString> accountsOfficeRef;
    std::optional<QString> employerName;
    std::optional<QString> employerSortCode;
    std::optional<QString> employerAccountNumber;
    std::optional<QString> employerAccountName;
    std::optional<QString> bacsServiceUserNumber;
    // Submissions go to the tax authority's test service.
    bool useRtiTestEnvironment = true;
    OvertimeRule overtime;
    HolidayPayMethod holidayPayMethod = HolidayPayMethod::fiftyTwoWeekAverage;
    // The first month of the holiday year, 1 to 12.
    int holidayYearStartMonth = 4;

    bool operator==(const PayrollConfig&) const = default;

    // The employer's sort code and account number are both set.
    bool isBacsConfigured() const;
    // The PAYE and Accounts Office references are both set.
    bool isRtiConfigured() const;

    // The texts only when set.
    QVariantMap toMap() const;
    // Missing keys take their defaults: an "overtime" that is no map the default rule, an
    // unknown method the 52-week average; the start month is cut to a whole number and
    // held within 1 to 12. Another value of the wrong kind fails (ravelin::Error).
    static PayrollConfig fromMap(const QVariantMap& map);
};

} // namespace ravelin
