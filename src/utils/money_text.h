#pragma once

#include <QString>
#include <QtGlobal>

// How money is written for people: pounds with the sign "£" and two decimals. Totals group
// thousands; line amounts and field texts do not.
namespace ravelin::money {

// "£1,234.50": totals, the footer and the status row.
QString total(qint64 pence);
// "£1234.50": line amounts, parked-cart totals and messages.
QString pounds(qint64 pence);
// "1234.50": the text an amount field starts with.
QString decimals(qint64 pence);
// The money taken off: the minus sign "−" (U+2212) before it.
QString takenOff(const QString& money);
// A number written plainly: 10 for a whole number, else its shortest decimal (12.5).
QString plainNumber(double value);

} // namespace ravelin::money
