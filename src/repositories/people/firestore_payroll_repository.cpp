#include "repositories/people/firestore_payroll_repository.h"

#include "repositories/changed_fields.h"

namespace ravelin {

platform::Query FirestorePayrollRepository::employeesQuery() const
{
    return platform::Query(collection(kEmployees)).orderBy(Employee::kStartDate);
}

platform::Query FirestorePayrollRepository::runsQuery() const
{
    return platform::Query(collection(kPayrollRuns))
        .orderBy(PayrollRun::kPaymentDate, platform::Query::Direction::Descending);
}

QList<RepositoryQuery> FirestorePayrollRepository::queries() const
{
    return {{QStringLiteral("employees by start date"), employeesQuery()},
        {QStringLiteral("pay runs, newest payment first"), runsQuery()}};
}

QCoro::Task<repository::ReadableList<Employee>> FirestorePayrollRepository::getAllEmployees() const
{
    return repository::readReadable<Employee>(storeHandle(), employeesQuery());
}

platform::ListenerRegistration FirestorePayrollRepository::watchEmployees(
    std::function<void(repository::ReadableList<Employee>)> onList, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenReadable<Employee>(store(), employeesQuery(), std::move(onList), std::move(onError));
}

QCoro::Task<> FirestorePayrollRepository::saveEmployee(Employee employee) const
{
    const auto documents = storeForWrite();
    co_await documents->set(document(kEmployees, employee.id), employee.toMap());
}

QCoro::Task<> FirestorePayrollRepository::updateChanged(Employee before, Employee after) const
{
    QVariantMap fields = repository::changedFields(before.toMap(), after.toMap());
    if (fields.isEmpty())
        co_return;
    const auto documents = storeForWrite();
    co_await documents->update(document(kEmployees, after.id), std::move(fields));
}

QCoro::Task<> FirestorePayrollRepository::deleteEmployee(QString id) const
{
    const auto documents = storeForWrite();
    co_await documents->remove(document(kEmployees, id));
}

QCoro::Task<repository::ReadableList<PayrollRun>> FirestorePayrollRepository::getAllRuns() const
{
    return repository::readReadable<PayrollRun>(storeHandle(), runsQuery());
}

platform::ListenerRegistration FirestorePayrollRepository::watchRuns(
    std::function<void(repository::ReadableList<PayrollRun>)> onList, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenReadable<PayrollRun>(store(), runsQuery(), std::move(onList), std::move(onError));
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

} // namespace ravelin
