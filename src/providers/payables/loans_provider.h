#pragma once

#include "models/payables/loan.h"
#include "providers/store_loaded_notifier.h"

#include <QList>

namespace ravelin {

class FirestoreLoanRepository;

// The term loans, newest start first. Loaded once per build while the store id is set.
class LoansNotifier : public StoreLoadedNotifier<QList<Loan>, FirestoreLoanRepository> {
    Q_OBJECT
public:
    LoansNotifier();

protected:
    QCoro::Task<QList<Loan>> load(const FirestoreLoanRepository& repository) const override;
};

extern const state::NotifierProvider<LoansNotifier> loansProvider;

} // namespace ravelin
