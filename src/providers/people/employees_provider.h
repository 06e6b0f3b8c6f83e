#pragma once

#include "models/people/employee.h"
#include "providers/store_live_list_notifier.h"

namespace ravelin {

class FirestorePayrollRepository;

// The shop's employees, kept live from the store while signed in (the till's clock-in,
// the rota and the hours follow changes made on other devices), in order of their start
// dates. An employee that cannot be read is left out and named (by id) in the crash log.
// A change shows at once and completes once the store has it; a failed write reaches
// the caller, the change still shown until the store's next list.
class EmployeesNotifier : public StoreLiveListNotifier<Employee, FirestorePayrollRepository> {
    Q_OBJECT
public:
    EmployeesNotifier();

    // Shows the employee at the end of the list in place of any of its id, then writes
    // it whole.
    QCoro::Task<> save(Employee employee);
    // Shows the edited employee in its place, then writes only what the edit changed;
    // fails with WritePreconditionError when the employee is no longer stored.
    QCoro::Task<> update(Employee before, Employee after);
    // Takes the employee off the list, then deletes its document.
    QCoro::Task<> remove(QString id);

    // Those still employed, and those who have left, each by name (character codes:
    // capitals before small letters).
    QList<Employee> active() const;
    QList<Employee> inactive() const;

protected:
    platform::ListenerRegistration watch(const FirestorePayrollRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;
    void reportError(const QString& message) const override;

private:
    std::shared_ptr<FirestorePayrollRepository> writer() const;
};

extern const state::NotifierProvider<EmployeesNotifier> employeesProvider;

} // namespace ravelin
