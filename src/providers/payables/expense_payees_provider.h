#pragma once

#include "models/payables/expense_payee.h"
#include "providers/store_live_list_notifier.h"

namespace ravelin {

class FirestoreExpensePayeeRepository;

// The payees of expense receipts, by name, kept live while signed in.
class ExpensePayeesNotifier : public StoreLiveListNotifier<ExpensePayee, FirestoreExpensePayeeRepository> {
    Q_OBJECT
public:
    ExpensePayeesNotifier();

    // The active payees, by name in plain character order (capitals first).
    QList<ExpensePayee> active() const;
    // Takes the payee out of the list at once and deletes its document. Failures reach
    // the caller; the live list brings the payee back when it is still stored.
    QCoro::Task<> remove(QString id);

protected:
    platform::ListenerRegistration watch(const FirestoreExpensePayeeRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;
    void reportError(const QString& message) const override;
};

extern const state::NotifierProvider<ExpensePayeesNotifier> expensePayeesProvider;

} // namespace ravelin
