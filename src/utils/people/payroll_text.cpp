/*
 * Fixes the locale to en_GB, so the machine's own language does not change the text.
 */
#include "utils/people/payroll_text.h"

#include <QLocale>

namespace ravelin::payroll_text {

QString day(const QDate& date)
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(date, QStringLiteral("d MMM yyyy"));
}

} // namespace ravelin::payroll_text
