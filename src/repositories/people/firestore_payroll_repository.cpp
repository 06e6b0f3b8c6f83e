/*
 * Stores employees and pay runs, one document each, and reads them back as sorted lists, single
 * runs or runs paired with their version. A list read once and a list being watched pass through
 * the same sort, so both show the same order. Plain saves and deletes go straight to the store,
 * while a change that touches several runs is gathered in one batch, tied to the versions that
 * getRun or getRunsPaidBetween returned. Those reads therefore have to come before the batch
 * writes.
 */
#include "repositories/people/firestore_payroll_repository.h"

#include "models/stored_fields.h"
#include "repositories/changed_fields.h"

#include <algorithm>

namespace ravelin {

namespace {

// The lists are read unordered and sorted here: the store's ordering would leave out,
// unseen, a document that lacks the field it orders by, where it should be named as
// one that cannot be read.
repository::ReadableList<Employee> byStartDate(repository::ReadableList<Employee> list)
{
    // The sort is stable, so employees who started on the same date stay in the order the read
    // gave.
    std::stable_sort(list.records.begin(), list.records.end(),
        [](const Employee& a, const Employee& b) { return a.startDate < b.startDate; });
    return list;
}

repository::ReadableList<PayrollRun> newestPaymentFirst(repository::ReadableList<PayrollRun> list)
{
    // PayrollRun::listedBefore must be a strict ordering (false for a run against itself), as
    // std::stable_sort requires. Runs it ranks equal keep the order of the read.
    std::stable_sort(list.records.begin(), list.records.end(), PayrollRun::listedBefore);
    return list;
}

} // namespace

platform::Query FirestorePayrollRepository::employeesQuery() const
{
    return platform::Query(collection(kEmployees));
}

platform::Query FirestorePayrollRepository::runsQuery() const
{
    return platform::Query(collection(kPayrollRuns));
}

platform::Query FirestorePayrollRepository::runsPaidBetweenQuery(const QDateTime& from, const QDateTime& until) const
{
    platform::Query query(collection(kPayrollRuns));
    // The bounds are sent as text, so the range rests on stored payment dates having the form
    // isoText gives. The upper bound is exclusive, which lets ranges follow each other without
    // sharing a run.
    query.where(PayrollRun::kPaymentDate, platform::Query::Op::GreaterOrEqual, stored::isoText(from))
        .where(PayrollRun::kPaymentDate, platform::Query::Op::Less, stored::isoText(until));
    return query;
}

QList<RepositoryQuery> FirestorePayrollRepository::queries() const
{
    // The sample range runs from 6 April 2025 up to, but not including, 6 April 2026, so a run
    // paid on 5 April 2026 is the last day's and one paid a day later belongs to the next year.
    const QDateTime from(QDate(2025, 4, 6), QTime(0, 0));
    return {{QStringLiteral("employees"), employeesQuery()}, {QStringLiteral("pay runs"), runsQuery()},
        {QStringLiteral("pay runs of a tax year"), runsPaidBetweenQuery(from, from.addYears(1))}};
}

QCoro::Task<repository::ReadableList<Employee>> FirestorePayrollRepository::getAllEmployees() const
{
    co_return byStartDate(co_await repository::readReadable<Employee>(storeHandle(), employeesQuery()));
}

platform::ListenerRegistration FirestorePayrollRepository::watchEmployees(
    std::function<void(repository::ReadableList<Employee>)> onList, platform::DocumentStore::ErrorCallback onError) const
{
    // The caller's callback is moved into the listener's own, because it is still needed after
    // this method has returned.
    return repository::listenReadable<Employee>(
        store(), employeesQuery(),
        [onList = std::move(onList)](repository::ReadableList<Employee> list) { onList(byStartDate(std::move(list))); },
        std::move(onError));
}

QCoro::Task<> FirestorePayrollRepository::saveEmployee(Employee employee) const
{
    const auto documents = storeForWrite();
    co_await documents->set(document(kEmployees, employee.id), employee.toMap());
}

QCoro::Task<> FirestorePayrollRepository::updateChanged(Employee before, Employee after) const
{
    QVariantMap fields = repository::changedFields(before.toMap(), after.toMap());
    // With no field changed nothing is sent, so in that case an employee deleted meanwhile goes
    // unnoticed and no error is raised.
    if (fields.isEmpty())
        co_return;
    const auto documents = storeForWrite();
    // The path comes from after.id, so both arguments must describe the same employee.
    co_await documents->update(document(kEmployees, after.id), std::move(fields));
}

QCoro::Task<> FirestorePayrollRepository::deleteEmployee(QString id) const
{
    const auto documents = storeForWrite();
    co_await documents->remove(document(kEmployees, id));
}

QCoro::Task<repository::ReadableList<PayrollRun>> FirestorePayrollRepository::getAllRuns() const
{
    co_return newestPaymentFirst(co_await repository::readReadable<PayrollRun>(storeHandle(), runsQuery()));
}

platform::ListenerRegistration FirestorePayrollRepository::watchRuns(
    std::function<void(repository::ReadableList<PayrollRun>)> onList, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenReadable<PayrollRun>(
        store(), runsQuery(),
        [onList = std::move(onList)](
            repository::ReadableList<PayrollRun> list) { onList(newestPaymentFirst(std::move(list))); },
        std::move(onError));
}

QCoro::Task<> FirestorePayrollRepository::saveRun(PayrollRun run) const
{
    const auto documents = storeForWrite();
    co_await documents->set(document(kPayrollRuns, run.id), run.toMap());
}

QCoro::Task<> FirestorePayrollRepository::deleteRun(QString id) const
{
    const auto documents = storeForWrite();
    co_await documents->remove(document(kPayrollRuns, id));
}

QCoro::Task<QList<FirestorePayrollRepository::StoredRun>> FirestorePayrollRepository::getRunsPaidBetween(
    QDateTime from, QDateTime until) const
{
    // Holding the shared handle keeps the store alive while the coroutine is suspended on the
    // read.
    const std::shared_ptr<platform::DocumentStore> documents = storeHandle();
    const platform::QuerySnapshot snapshot = co_await documents->get(runsPaidBetweenQuery(from, until));
    QList<StoredRun> runs;
    runs.reserve(snapshot.documents.size());
    // The runs stay in the order the query returned them; newestPaymentFirst is not applied here.
    for (const platform::DocumentSnapshot& found : snapshot.documents)
        runs.append({PayrollRun::fromMap(found.data), found.updateTime});
    co_return runs;
}

QCoro::Task<std::optional<FirestorePayrollRepository::StoredRun>> FirestorePayrollRepository::getRun(QString id) const
{
    const std::shared_ptr<platform::DocumentStore> documents = storeHandle();
    const platform::DocumentSnapshot found = co_await documents->get(document(kPayrollRuns, id));
    if (!found.exists)
        co_return std::nullopt;
    co_return StoredRun{PayrollRun::fromMap(found.data), found.updateTime};
}

// Adds one update per run and ties it to that run's version. Only the entries field is written, so
// the run's other fields stay as stored, but the version covers the whole document: a change to
// any of its fields since the read refuses the entire batch.
void FirestorePayrollRepository::addEntriesOf(platform::WriteBatch& batch, const QList<StoredRun>& others) const
{
    for (const StoredRun& other : others) {
        // The stored list is replaced as a whole, so each entry of the run has to be in it,
        // changed or not.
        QVariantList entries;
        for (const PayrollEntry& entry : other.run.entries)
            entries.append(entry.toMap());
        batch.update(document(kPayrollRuns, other.run.id), {{PayrollRun::kEntries, entries}})
            .requireUpdateTime(other.updateTime);
    }
}

QCoro::Task<> FirestorePayrollRepository::saveRunWithOthers(
    PayrollRun run, std::optional<QString> version, QList<StoredRun> others) const
{
    const auto documents = storeForWrite();
    platform::WriteBatch batch;
    const QString path = document(kPayrollRuns, run.id);
    // A missing version and an empty one both lead to create, which is refused when a document
    // already has the id. A run that is stored is thus replaced only by a caller who holds its
    // version.
    if (version && !version->isEmpty())
        batch.set(path, run.toMap()).requireUpdateTime(*version);
    else
        batch.create(path, run.toMap());
    addEntriesOf(batch, others);
    co_await documents->commit(std::move(batch));
}

QCoro::Task<> FirestorePayrollRepository::deleteRunWithOthers(QString id, QString version, QList<StoredRun> others) const
{
    const auto documents = storeForWrite();
    platform::WriteBatch batch;
    // The version check applies to the write added last, so it has to be set here, before
    // addEntriesOf adds further writes to the batch.
    batch.remove(document(kPayrollRuns, id)).requireUpdateTime(version);
    addEntriesOf(batch, others);
    co_await documents->commit(std::move(batch));
}

QCoro::Task<> FirestorePayrollRepository::updateRunFields(
    QString id, QVariantMap fields, std::optional<QString> version) const
{
    const auto documents = storeForWrite();
    // A batch is used even for this single write, because the version check is set on a batch.
    platform::WriteBatch batch;
    batch.update(document(kPayrollRuns, id), std::move(fields));
    if (version && !version->isEmpty())
        batch.requireUpdateTime(*version);
    co_await documents->commit(std::move(batch));
}

} // namespace ravelin
