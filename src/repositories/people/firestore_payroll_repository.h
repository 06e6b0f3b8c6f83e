#pragma once

#include "models/people/employee.h"
#include "models/people/payroll_run.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"
#include "repositories/record_reads.h"

#include <functional>

namespace ravelin {

// Employees, pay runs, pension letters and the re-enrolment document. Employees are
// listed by start date, pay runs newest payment first; each is stored whole at its id.
// Lists leave out, and name, each document that cannot be read, so that one bad
// document does not hide the others.
class FirestorePayrollRepository : public FirestoreRepository {
public:
    // A run as read now, with the version the store gave it, for a write that must not
    // undo another device's change made since.
    struct StoredRun {
        PayrollRun run;
        QString updateTime;
    };

    static inline const QString kEmployees = QStringLiteral("employees");
    static inline const QString kPayrollRuns = QStringLiteral("payroll_runs");
    static inline const QString kPensionLetters = QStringLiteral("pension_letters");
    static inline const QString kPensionConfig = QStringLiteral("pension_config");
    static inline const QString kReEnrolment = QStringLiteral("reEnrolment");

    FirestorePayrollRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    QCoro::Task<repository::ReadableList<Employee>> getAllEmployees() const;
    // The list again after every change.
    platform::ListenerRegistration watchEmployees(std::function<void(repository::ReadableList<Employee>)> onList,
        platform::DocumentStore::ErrorCallback onError) const;
    // Writes the whole employee, replacing what was stored.
    QCoro::Task<> saveEmployee(Employee employee) const;
    // Writes only the fields that differ between the two, as one update, so that
    // another device's change of other fields survives; fails with
    // WritePreconditionError, writing nothing, when the employee is no longer stored,
    // so that an edit never brings back an employee deleted meanwhile.
    QCoro::Task<> updateChanged(Employee before, Employee after) const;
    QCoro::Task<> deleteEmployee(QString id) const;

    QCoro::Task<repository::ReadableList<PayrollRun>> getAllRuns() const;
    platform::ListenerRegistration watchRuns(std::function<void(repository::ReadableList<PayrollRun>)> onList,
        platform::DocumentStore::ErrorCallback onError) const;
    // Writes the whole run, replacing what was stored.
    QCoro::Task<> saveRun(PayrollRun run) const;
    QCoro::Task<> deleteRun(QString id) const;

    // The runs paid on or after `from` and before `until` (local midnights), read now with
    // their versions; a document that cannot be read fails the read.
    QCoro::Task<QList<StoredRun>> getRunsPaidBetween(QDateTime from, QDateTime until) const;
    // One run read now, or none; an unreadable document fails the read.
    QCoro::Task<std::optional<StoredRun>> getRun(QString id) const;
    // In one batch: the run whole, over the version read (`version`) or, for a run
    // never stored, only while no document has its id; and the entries of each other
    // run given, each under its version. WritePreconditionError, writing nothing, when
    // any of them changed or appeared meanwhile.
    QCoro::Task<> saveRunWithOthers(PayrollRun run, std::optional<QString> version, QList<StoredRun> others) const;
    // In one batch: the run deleted, under its version, and the entries of each other run
    // given written as saveRunWithOthers writes them.
    QCoro::Task<> deleteRunWithOthers(QString id, QString version, QList<StoredRun> others) const;
    // The run's named top-level fields (a field deletion for one to remove), as one
    // update: under the version read when one is given, so that a change made since
    // fails it with WritePreconditionError; without one, written over whatever the run
    // holds now. Fails likewise, writing nothing, when the run is no longer stored.
    QCoro::Task<> updateRunFields(QString id, QVariantMap fields, std::optional<QString> version = std::nullopt) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query employeesQuery() const;
    platform::Query runsQuery() const;
    platform::Query runsPaidBetweenQuery(const QDateTime& from, const QDateTime& until) const;
    // The entries of each run, each under its version.
    void addEntriesOf(platform::WriteBatch& batch, const QList<StoredRun>& others) const;
};

} // namespace ravelin
