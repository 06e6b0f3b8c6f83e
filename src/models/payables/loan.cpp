#include "models/payables/loan.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString name = QStringLiteral("name");
const QString lender = QStringLiteral("lender");
const QString originalAmount = QStringLiteral("originalAmount");
const QString currentBalance = QStringLiteral("currentBalance");
const QString balanceDate = QStringLiteral("balanceDate");
const QString monthlyPayment = QStringLiteral("monthlyPayment");
const QString paymentDay = QStringLiteral("paymentDay");
const QString interestRate = QStringLiteral("interestRate");
const QString startDate = QStringLiteral("startDate");
const QString endDate = QStringLiteral("endDate");
const QString isActive = QStringLiteral("isActive");
const QString notes = QStringLiteral("notes");
const QString lastUpdated = QStringLiteral("lastUpdated");
} // namespace key
} // namespace

QVariantMap Loan::toMap() const
{
    QVariantMap map{{key::id, id}, {key::name, name}, {key::originalAmount, originalAmount},
        {key::currentBalance, currentBalance}, {key::monthlyPayment, monthlyPayment},
        {key::paymentDay, qint64(paymentDay)}, {key::startDate, stored::isoText(startDate)}, {key::isActive, isActive},
        {key::lastUpdated, stored::isoText(lastUpdated)}};
    stored::putText(map, key::lender, lender);
    stored::putDateTime(map, key::balanceDate, balanceDate);
    stored::putPounds(map, key::interestRate, interestRate);
    stored::putDateTime(map, key::endDate, endDate);
    stored::putText(map, key::notes, notes);
    return map;
}

Loan Loan::fromMap(const QVariantMap& map)
{
    Loan loan;
    loan.id = stored::text(map, key::id);
    loan.name = stored::text(map, key::name);
    loan.lender = stored::optionalText(map, key::lender);
    loan.originalAmount = stored::pounds(map, key::originalAmount);
    loan.currentBalance = stored::pounds(map, key::currentBalance);
    loan.balanceDate = stored::optionalDateTime(map, key::balanceDate);
    loan.monthlyPayment = stored::pounds(map, key::monthlyPayment);
    loan.paymentDay = int(stored::whole(map, key::paymentDay, 1));
    loan.interestRate = stored::optionalPounds(map, key::interestRate);
    loan.startDate = stored::dateTime(map, key::startDate);
    loan.endDate = stored::optionalDateTime(map, key::endDate);
    loan.isActive = stored::flag(map, key::isActive, true);
    loan.notes = stored::optionalText(map, key::notes);
    loan.lastUpdated = stored::dateTime(map, key::lastUpdated);
    return loan;
}

} // namespace ravelin
