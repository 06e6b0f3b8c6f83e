#pragma once

#include "models/pension_scheme_config.h"
#include "models/people/employee.h"
#include "models/people/payroll_config.h"
#include "models/people/payroll_run.h"
#include "services/people/bacs_export_service.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class DocumentOutput;

// A payment file saved: what it holds and where it went.
struct PaymentFileOutcome {
    BacsExportResult result;
    QString path;
};

// Before a run's payment file is saved again: the warning that the bank may pay twice,
// naming when the last one was saved; none for a run never exported.
std::optional<QString> paymentFileWarning(const PayrollRun& run);

// Saves the run's BACS file ("payroll_" + yyyyMMdd + ".bacs", whole or not at all) to
// the downloads folder, then marks the run's bacsExportedAt (that field alone, so no
// other change to the run is undone). Nothing is saved or marked when there is no
// payment in it; throws ravelin::Error with the settings' problem when they cannot
// originate a file.
QCoro::Task<PaymentFileOutcome> savePaymentBacsFile(
    state::ProviderContainer& container, DocumentOutput output, PayrollRun run, QList<Employee> employees, PayrollConfig config);
// The same for the payment CSV ("payroll_" + yyyyMMdd + ".csv").
QCoro::Task<PaymentFileOutcome> savePaymentCsvFile(
    state::ProviderContainer& container, DocumentOutput output, PayrollRun run, QList<Employee> employees);

// Saves and opens the entry's payslip; gives its path.
QCoro::Task<QString> savePayslip(DocumentOutput output, std::optional<Employee> employee, QString shopName, PayrollEntry entry,
    PensionSchemeConfig scheme, PayrollRun run);

} // namespace ravelin
