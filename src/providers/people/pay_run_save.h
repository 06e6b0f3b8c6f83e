#pragma once

#include "models/people/employee.h"
#include "models/people/payroll_run.h"

#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// What a pay run's save wrote: the run, the other runs of its tax year whose
// year-to-date figures it changed, and a line for each run among them (or the run
// itself) that was already sent to the tax authority, which now holds other figures.
struct PayRunSaveOutcome {
    PayrollRun saved;
    QList<PayrollRun> recomputed;
    QStringList alreadySent;
};

// Saves a pay run from the sheet. The tax year's runs are read from the store; the run
// gets each entry's tax period, code, category and year to date (from the earlier runs
// of its tax year, PayrollRun::paidBefore), and every other run of that year (and of the
// year it was paid in before, when its payment date moved) whose year to date comes out
// otherwise is written with it, all in one batch, each under the version read: a run
// changed meanwhile on another device fails the batch, and everything is read and worked
// out again (three rounds at most). The run keeps its creation time, submission and
// export time as stored; a run never stored is written only while its id is free, so a
// save tried again after a lost answer finds the run it wrote and writes it once. The
// list shows what was written.
QCoro::Task<PayRunSaveOutcome> savePayRun(state::ProviderContainer& container, PayrollRun run, QList<Employee> employees);

// Deletes a pay run with the year to date of the later runs of its tax year worked out
// again without it, in one batch under the versions read (three rounds at most, as a
// save). Gives the runs changed and the lines for those already sent; a run no longer
// stored is nothing to delete. The list drops it and shows the others.
QCoro::Task<PayRunSaveOutcome> deletePayRun(state::ProviderContainer& container, QString runId);

} // namespace ravelin
