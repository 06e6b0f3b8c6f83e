/*
 * Converts the loan to and from its stored map. Amounts and dates that always have a value go
 * straight into the map, and the optional ones are added afterwards through the stored helpers.
 */
#include "models/payables/capital_loan.h"

#include "models/stored_fields.h"

namespace ravelin {

QVariantMap CapitalLoan::toMap() const
{
    // The repayment share is written just as it is held, as a fraction: 0.12 goes in as 0.12, not
    // 12. Code reading the map directly has to multiply by 100 for a percentage.
    QVariantMap map{{kTotalBorrowed, totalBorrowed}, {kFixedFee, fixedFee},
        {kCurrentBalance, currentBalance}, {kRepaymentPercentage, repaymentPercentage},
        {kStartDate, stored::isoText(startDate)}, {kLastUpdated, stored::isoText(lastUpdated)}};
    stored::putDateTime(map, kEstimatedEndDate, estimatedEndDate);
    stored::putDateTime(map, kValidatedDate, validatedDate);
    stored::putText(map, kNotes, notes);
    return map;
}

CapitalLoan CapitalLoan::fromMap(const QVariantMap& map)
{
    CapitalLoan loan;
    loan.totalBorrowed = stored::pounds(map, kTotalBorrowed);
    loan.fixedFee = stored::pounds(map, kFixedFee);
    loan.currentBalance = stored::pounds(map, kCurrentBalance);
    loan.repaymentPercentage = stored::pounds(map, kRepaymentPercentage);
    loan.startDate = stored::dateTime(map, kStartDate);
    loan.estimatedEndDate = stored::optionalDateTime(map, kEstimatedEndDate);
    loan.validatedDate = stored::optionalDateTime(map, kValidatedDate);
    loan.notes = stored::optionalText(map, kNotes);
    loan.lastUpdated = stored::dateTime(map, kLastUpdated);
    return loan;
}

} // namespace ravelin
