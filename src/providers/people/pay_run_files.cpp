/*
 * Turns a pay run into files: a payment file in BACS or CSV form, or one employee's payslip as a
 * PDF. Both payment paths build their content and name, then share one helper that saves the file,
 * stamps the run as exported and refreshes the list of runs; the warning text is later made from
 * that stamp. The coroutines take most of their inputs by value so that these last across
 * suspensions, but hold the container by reference, so it must outlive the task.
 */
#include "providers/people/pay_run_files.h"

#include "models/stored_fields.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/people/payroll_runs_provider.h"
#include "providers/people/people_repositories.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "state/provider_container.h"
#include "utils/export_service/document_output.h"
#include "utils/people/payroll_text.h"
#include "utils/people/payslip_pdf.h"

#include <QLocale>

namespace ravelin {

namespace {

// Marks the run exported now and shows it so.
QCoro::Task<> markExported(state::ProviderContainer& container, QString runId)
{
    const QDateTime now = container.read(clockProvider)();
    const std::shared_ptr<FirestorePayrollRepository> runs = container.read(payrollRepositoryProvider);
    QVariantMap fields{{PayrollRun::kBacsExportedAt, stored::isoText(now)}};
    // Left empty because the run was not read here first, so there is no version to hold the write
    // to.
    const std::optional<QString> anyVersion;
    co_await runs->updateRunFields(runId, std::move(fields), anyVersion);
    // Read back after the write, so the list shows the run as stored and not a caller's older
    // copy. A run deleted in the meantime gives nothing to show.
    const std::optional<FirestorePayrollRepository::StoredRun> stored = co_await runs->getRun(runId);
    if (stored)
        container.notifier(payrollRunsProvider).show({stored->run});
}

QCoro::Task<PaymentFileOutcome> saved(
    state::ProviderContainer& container, DocumentOutput output, BacsExportResult result, QString fileName, QString runId)
{
    PaymentFileOutcome outcome{std::move(result), {}};
    // With no payments the path stays empty, and the result still goes back to the caller.
    if (outcome.result.paymentCount == 0)
        co_return outcome;
    QByteArray bytes = outcome.result.content.toUtf8();
    // Saving must come before marking: if the save throws, the run is not stamped as exported.
    outcome.path = co_await output.saveFile(std::move(bytes), std::move(fileName));
    co_await markExported(container, std::move(runId));
    co_return outcome;
}

} // namespace

std::optional<QString> paymentFileWarning(const PayrollRun& run)
{
    if (!run.bacsExportedAt)
        return std::nullopt;
    // The fixed UK locale keeps the text the same whatever the machine's settings; five past three
    // in the afternoon reads 15:05.
    const QString time =
        QLocale(QLocale::English, QLocale::UnitedKingdom).toString(run.bacsExportedAt->time(), QStringLiteral("HH:mm"));
    return QStringLiteral("A payment file for this run was saved on %1 at %2. Sending another to the bank may pay everyone "
                          "twice.")
        .arg(payroll_text::day(run.bacsExportedAt->date()), time);
}

QCoro::Task<PaymentFileOutcome> savePaymentBacsFile(
    state::ProviderContainer& container, DocumentOutput output, PayrollRun run, QList<Employee> employees, PayrollConfig config)
{
    if (const std::optional<QString> problem = BacsExportService::originatorProblem(config))
        throw Error(*problem);
    // The result is dereferenced without a test of its own, so the originator check above has to
    // come first.
    BacsExportResult result = *BacsExportService::generateBacsStandard18(run, employees, config);
    QString fileName = BacsExportService::bacsFileName(run);
    co_return co_await saved(container, std::move(output), std::move(result), std::move(fileName), run.id);
}

QCoro::Task<PaymentFileOutcome> savePaymentCsvFile(
    state::ProviderContainer& container, DocumentOutput output, PayrollRun run, QList<Employee> employees)
{
    BacsExportResult result = BacsExportService::generatePaymentCsv(run, employees);
    QString fileName = BacsExportService::paymentCsvFileName(run);
    co_return co_await saved(container, std::move(output), std::move(result), std::move(fileName), run.id);
}

QCoro::Task<QString> savePayslip(DocumentOutput output, std::optional<Employee> employee, QString shopName, PayrollEntry entry,
    PensionSchemeConfig scheme, PayrollRun run)
{
    // The name is worked out first because the entry and the run are moved into the PDF builder by
    // the next statement.
    QString fileName = payslipFileName(entry, run);
    QByteArray bytes = co_await buildPayslipPdf(std::move(employee), std::move(shopName), std::move(entry), std::move(scheme),
        std::move(run));
    co_return co_await output.saveAndOpenPdf(std::move(bytes), std::move(fileName));
}

} // namespace ravelin
