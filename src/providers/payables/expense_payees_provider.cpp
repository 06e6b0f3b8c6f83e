/*
 * Keeps the payees as a live list: the base receives what the repository's listener sends, and
 * removal changes the held list before the store answers.
 */
#include "providers/payables/expense_payees_provider.h"

#include "providers/payables/payables_repositories.h"
#include "platform/error.h"
#include "repositories/payables/firestore_expense_payee_repository.h"

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<ExpensePayeesNotifier> expensePayeesProvider(QStringLiteral("expensePayeesProvider"));

ExpensePayeesNotifier::ExpensePayeesNotifier() : StoreLiveListNotifier(expensePayeeRepositoryProvider) {}

QList<ExpensePayee> ExpensePayeesNotifier::active() const
{
    QList<ExpensePayee> active;
    std::copy_if(state().cbegin(), state().cend(), std::back_inserter(active), [](const ExpensePayee& p) { return p.active; });
    // Payees of the same name keep the order they have in the live list.
    std::stable_sort(active.begin(), active.end(), [](const ExpensePayee& a, const ExpensePayee& b) { return a.name < b.name; });
    return active;
}

QCoro::Task<> ExpensePayeesNotifier::remove(QString id)
{
    // Without a repository the call fails before the list is touched, so no payee disappears that
    // could not be deleted.
    const std::shared_ptr<FirestoreExpensePayeeRepository> held = repository();
    if (!held)
        throw Error(FirestoreRepository::kNoStoreError);
    Items payees = state();
    // An id that is not held changes no state, but its document is still deleted below.
    if (payees.removeIf([&](const ExpensePayee& payee) { return payee.id == id; }) > 0)
        setState(std::move(payees));
    co_await held->remove(std::move(id));
}

platform::ListenerRegistration ExpensePayeesNotifier::watch(const FirestoreExpensePayeeRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    return repository.watchAll(std::move(onItems), std::move(onError));
}

void ExpensePayeesNotifier::reportError(const QString& message) const
{
    // A stream error leaves a breadcrumb and nothing else here: it neither throws nor changes the
    // list.
    platform::CrashLog::breadcrumb(QStringLiteral("FIRESTORE expense payees stream error: ") + message);
}

} // namespace ravelin
