#pragma once

#include <QDate>
#include <QString>

// How payroll writes days for people, en_GB: the sheet's date fields, the payslip and
// the messages about runs.
namespace ravelin::payroll_text {

// "30 Apr 2025".
QString day(const QDate& date);

} // namespace ravelin::payroll_text
