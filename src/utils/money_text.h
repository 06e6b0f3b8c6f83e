#pragma once

#include <QString>
#include <QtGlobal>

// How money is written for people: pounds with the sign "£" and two decimals. Totals group
// thousands; line amounts and field texts do not. Every form works on whole pence, so a
// sign is chosen on the rounded amount and a rounded zero never shows a minus.
namespace ravelin::money {

// "£1,234.50": totals, the footer and the status row.
QString total(qint64 pence);
// "£12,346": a headline figure in whole pounds, grouped, half a pound rounded away from
// zero; a negative amount as "-£12".
QString wholePounds(qint64 pence);
// "-£1,234.50": the grouped form of documents, a negative amount's minus before the "£".
QString grouped(qint64 pence);
// "£1,235", "-£1,235": whole pounds, grouped, rounded half away from zero (headline
// figures).
QString wholeGrouped(qint64 pence);
// "+£12.50", "-£12.50", "+£0.00": a difference in documents, grouped, its sign always
// shown ("+" for zero).
QString signedGrouped(qint64 pence);
// "£1234.50": line amounts, parked-cart totals and messages; a negative amount as
// "£-12.50".
QString pounds(qint64 pence);
// "£1,235", "-£1,235": a headline figure in whole pounds, rounded half away from zero.
QString wholeTotal(qint64 pence);
// "1234.50": the text an amount field starts with.
QString decimals(qint64 pence);
// The money taken off: the minus sign "−" (U+2212) before it.
QString takenOff(const QString& money);
// A number written plainly: 10 for a whole number, else its shortest decimal (12.5).
QString plainNumber(double value);
// The value with exactly `decimals` decimals (0 to 6), rounded half away from zero, with
// no thousands separator; a value that rounds to zero is written without a minus
// ("0.00", never "-0.00"). NaN is written as zero.
QString fixed(double value, int decimals);

} // namespace ravelin::money
