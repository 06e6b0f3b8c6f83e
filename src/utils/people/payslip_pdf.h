#pragma once

#include "models/pension_scheme_config.h"
#include "models/people/employee.h"
#include "models/people/payroll_run.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin {

// One employee's itemised pay statement for one pay run: a one-page A4 PDF with the
// shop and the employee, the payments and deductions, the net pay (with a red warning
// when the gross less the deductions, in whole pence, is not the net pay), the pension
// and the employer's contributions when there are any, and the year to date. Without
// the employee's record the header shows the entry's own tax code, category and tax
// period. Laid out and written on the thread pool; call it on the user-interface thread.
QCoro::Task<QByteArray> buildPayslipPdf(std::optional<Employee> employee, QString shopName, PayrollEntry entry,
    PensionSchemeConfig scheme, PayrollRun run);

// "payslip_" + the entry's employee name (every run of characters other than letters
// and digits one "_") + "_" + the payment date as yyyyMMdd + ".pdf", made safe.
QString payslipFileName(const PayrollEntry& entry, const PayrollRun& run);

} // namespace ravelin
