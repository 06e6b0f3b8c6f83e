#include "models/payables/capital_loan.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString totalBorrowed = QStringLiteral("totalBorrowed");
const QString fixedFee = QStringLiteral("fixedFee");
const QString currentBalance = QStringLiteral("currentBalance");
const QString repaymentPercentage = QStringLiteral("repaymentPercentage");
const QString startDate = QStringLiteral("startDate");
const QString estimatedEndDate = QStringLiteral("estimatedEndDate");
const QString validatedDate = QStringLiteral("validatedDate");
const QString notes = QStringLiteral("notes");
const QString lastUpdated = QStringLiteral("lastUpdated");
} // namespace key
} // namespace

QVariantMap CapitalLoan::toMap() const
{
    QVariantMap map{{key::totalBorrowed, totalBorrowed}, {key::fixedFee, fixedFee},
        {key::currentBalance, currentBalance}, {key::repaymentPercentage, repaymentPercentage},
        {key::startDate, stored::isoText(startDate)}, {key::lastUpdated, stored::isoText(lastUpdated)}};
    stored::putDateTime(map, key::estimatedEndDate, estimatedEndDate);
    stored::putDateTime(map, key::validatedDate, validatedDate);
    stored::putText(map, key::notes, notes);
    return map;
}

CapitalLoan CapitalLoan::fromMap(const QVariantMap& map)
{
    CapitalLoan loan;
    loan.totalBorrowed = stored::pounds(map, key::totalBorrowed);
    loan.fixedFee = stored::pounds(map, key::fixedFee);
    loan.currentBalance = stored::pounds(map, key::currentBalance);
    loan.repaymentPercentage = stored::pounds(map, key::repaymentPercentage);
    loan.startDate = stored::dateTime(map, key::startDate);
    loan.estimatedEndDate = stored::optionalDateTime(map, key::estimatedEndDate);
    loan.validatedDate = stored::optionalDateTime(map, key::validatedDate);
    loan.notes = stored::optionalText(map, key::notes);
    loan.lastUpdated = stored::dateTime(map, key::lastUpdated);
    return loan;
}

} // namespace ravelin
