#include "repositories/people/firestore_payroll_repository.h"

#include "repositories/changed_fields.h"

#include <algorithm>

namespace ravelin {

namespace {

// The lists are read unordered and sorted here: the store's ordering would leave out,
// unseen, a document that lacks the field it orders by, where it should be named as
// one that cannot be read.
repository::ReadableList<Employee> byStartDate(repository::ReadableList<Employee> list)
{
    std::stable_sort(list.records.begin(), list.records.end(),
        [](const Employee& a, const Employee& b) { return a.startDate < b.startDate; });
    return list;
}

repository::ReadableList<PayrollRun> newestPaymentFirst(repository::ReadableList<PayrollRun> list)
{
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

QList<RepositoryQuery> FirestorePayrollRepository::queries() const
{
    return {{QStringLiteral("employees"), employeesQuery()}, {QStringLiteral("pay runs"), runsQuery()}};
}

QCoro::Task<repository::ReadableList<Employee>> FirestorePayrollRepository::getAllEmployees() const
{
    co_return byStartDate(co_await repository::readReadable<Employee>(storeHandle(), employeesQuery()));
}

platform::ListenerRegistration FirestorePayrollRepository::watchEmployees(
    std::function<void(repository::ReadableList<Employee>)> onList, platform::DocumentStore::ErrorCallback onError) const
{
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

} // namespace ravelin
