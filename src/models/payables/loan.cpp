/*
 * Converts a loan to and from the QVariantMap it is stored as. Both directions use the key
 * constants of the header, so a field added to toMap has to be added to fromMap too, or it is lost
 * on a round trip.
 */
#include "models/payables/loan.h"

#include "models/stored_fields.h"

namespace ravelin {

QVariantMap Loan::toMap() const
{
    // The plain fields go straight into the initializer; the std::optional ones follow below
    // through the put helpers.
    QVariantMap map{{kId, id}, {kName, name}, {kOriginalAmount, originalAmount},
        {kCurrentBalance, currentBalance}, {kMonthlyPayment, monthlyPayment},
        {kPaymentDay, qint64(paymentDay)}, {kStartDate, stored::isoText(startDate)}, {kIsActive, isActive},
        {kLastUpdated, stored::isoText(lastUpdated)}};
    stored::putText(map, kLender, lender);
    stored::putDateTime(map, kBalanceDate, balanceDate);
    // The rate is a plain optional double and shares the helper used for amounts; fromMap reads it
    // with the matching optionalPounds.
    stored::putPounds(map, kInterestRate, interestRate);
    stored::putDateTime(map, kEndDate, endDate);
    stored::putText(map, kNotes, notes);
    return map;
}

Loan Loan::fromMap(const QVariantMap& map)
{
    Loan loan;
    loan.id = stored::text(map, kId);
    loan.name = stored::text(map, kName);
    loan.lender = stored::optionalText(map, kLender);
    loan.originalAmount = stored::pounds(map, kOriginalAmount);
    loan.currentBalance = stored::pounds(map, kCurrentBalance);
    loan.balanceDate = stored::optionalDateTime(map, kBalanceDate);
    loan.monthlyPayment = stored::pounds(map, kMonthlyPayment);
    // Narrows the 64-bit number that toMap writes; the fallback of 1 is the member's own default.
    loan.paymentDay = int(stored::whole(map, kPaymentDay, 1));
    loan.interestRate = stored::optionalPounds(map, kInterestRate);
    loan.startDate = stored::dateTime(map, kStartDate);
    loan.endDate = stored::optionalDateTime(map, kEndDate);
    loan.isActive = stored::flag(map, kIsActive, true);
    loan.notes = stored::optionalText(map, kNotes);
    loan.lastUpdated = stored::dateTime(map, kLastUpdated);
    return loan;
}

} // namespace ravelin
