#pragma once

#include "models/payables/capital_loan.h"
#include "models/payables/capital_transaction.h"
#include "providers/store_loaded_notifier.h"

#include <QList>

#include <optional>

namespace ravelin {

class FirestoreCapitalRepository;

// The capital advance, or none. Loaded once per build while the store id is set.
class CapitalNotifier : public StoreLoadedNotifier<std::optional<CapitalLoan>, FirestoreCapitalRepository> {
    Q_OBJECT
public:
    CapitalNotifier();

protected:
    QCoro::Task<std::optional<CapitalLoan>> load(const FirestoreCapitalRepository& repository) const override;
};

// The capital advance's transactions, newest first. Loaded once per build while the store id is set.
class CapitalTransactionsNotifier : public StoreLoadedNotifier<QList<CapitalTransaction>, FirestoreCapitalRepository> {
    Q_OBJECT
public:
    CapitalTransactionsNotifier();

protected:
    QCoro::Task<QList<CapitalTransaction>> load(const FirestoreCapitalRepository& repository) const override;
};

extern const state::NotifierProvider<CapitalNotifier> capitalProvider;
extern const state::NotifierProvider<CapitalTransactionsNotifier> capitalTransactionsProvider;

} // namespace ravelin
