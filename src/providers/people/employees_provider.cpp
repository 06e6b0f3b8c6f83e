/*
 * Keeps the staff list in step with the store and shows edits ahead of it. The live query replaces
 * the list through watch; save, update and remove change the list first and then await the write,
 * so the store's next list settles what is shown.
 */
#include "providers/people/employees_provider.h"

#include "providers/people/people_repositories.h"
#include "providers/people/unreadable_payroll_records.h"
#include "repositories/people/firestore_payroll_repository.h"

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<EmployeesNotifier> employeesProvider(QStringLiteral("employeesProvider"));

namespace {

// The sort is stable, so two employees of the same name keep the order of the live list.
QList<Employee> byName(QList<Employee> employees)
{
    std::stable_sort(employees.begin(), employees.end(), [](const Employee& a, const Employee& b) { return a.name < b.name; });
    return employees;
}

} // namespace

EmployeesNotifier::EmployeesNotifier() : StoreLiveListNotifier(payrollRepositoryProvider) {}

platform::ListenerRegistration EmployeesNotifier::watch(const FirestorePayrollRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    return repository.watchEmployees(
        [onItems = std::move(onItems)](repository::ReadableList<Employee> list) {
            // The records that could be read are passed on even when others could not, so one bad
            // document does not empty the list.
            logUnreadablePayrollRecords(list.unreadable, QStringLiteral("employee"), QStringLiteral("employees-read"));
            onItems(std::move(list.records));
        },
        std::move(onError));
}

void EmployeesNotifier::reportError(const QString& message) const
{
    platform::CrashLog::record(QStringLiteral("employees stream error: ") + message, QString(),
        QStringLiteral("employees-stream"));
}

std::shared_ptr<FirestorePayrollRepository> EmployeesNotifier::writer() const
{
    // The store's repository, whether or not the list is followed live just now.
    return container().read(payrollRepositoryProvider);
}

QCoro::Task<> EmployeesNotifier::save(Employee employee)
{
    // Fetched before the list changes: if reading it throws, the list shown stays as it was.
    const std::shared_ptr<FirestorePayrollRepository> repository = writer();
    QList<Employee> shown = state();
    shown.removeIf([&](const Employee& each) { return each.id == employee.id; });
    // Copied here, as the employee itself is moved into the write below.
    shown.append(employee);
    setState(std::move(shown));
    co_await repository->saveEmployee(std::move(employee));
}

QCoro::Task<> EmployeesNotifier::update(Employee before, Employee after)
{
    const std::shared_ptr<FirestorePayrollRepository> repository = writer();
    QList<Employee> shown = state();
    // The match is on the id of after; when no shown employee has it the list stays as it is, but
    // the write still goes ahead.
    std::replace_if(shown.begin(), shown.end(), [&](const Employee& each) { return each.id == after.id; }, after);
    setState(std::move(shown));
    co_await repository->updateChanged(std::move(before), std::move(after));
}

QCoro::Task<> EmployeesNotifier::remove(QString id)
{
    const std::shared_ptr<FirestorePayrollRepository> repository = writer();
    QList<Employee> shown = state();
    shown.removeIf([&](const Employee& each) { return each.id == id; });
    setState(std::move(shown));
    co_await repository->deleteEmployee(std::move(id));
}

// Filters the list as shown, so an edit not yet stored already counts.
QList<Employee> EmployeesNotifier::active() const
{
    QList<Employee> found;
    std::copy_if(state().begin(), state().end(), std::back_inserter(found), [](const Employee& e) { return e.isActive; });
    return byName(std::move(found));
}

QList<Employee> EmployeesNotifier::inactive() const
{
    QList<Employee> found;
    std::copy_if(state().begin(), state().end(), std::back_inserter(found), [](const Employee& e) { return !e.isActive; });
    return byName(std::move(found));
}

} // namespace ravelin
