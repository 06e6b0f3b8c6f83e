#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class AreaRepositories;
class FirestoreBankRepository;
class FirestoreCapitalRepository;
class FirestoreCreditCardRepository;
class FirestoreDirectorLoanRepository;
class FirestoreExpensePayeeRepository;
class FirestoreFixedAssetRepository;
class FirestoreInvoiceRepository;
class FirestoreLoanRepository;
class FirestorePlannedPaymentRepository;
class FirestoreRecurringCostsRepository;

// The payables area's store repositories, each built for the current store id and kept
// alive; a new store id gives each a new instance.
extern const state::Provider<std::shared_ptr<FirestoreInvoiceRepository>> invoiceRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreBankRepository>> bankRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreExpensePayeeRepository>> expensePayeeRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreCreditCardRepository>> creditCardRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreLoanRepository>> loanRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreCapitalRepository>> capitalRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreDirectorLoanRepository>> directorLoanRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreFixedAssetRepository>> fixedAssetRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreRecurringCostsRepository>> recurringCostsRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePlannedPaymentRepository>> plannedPaymentRepositoryProvider;

// Adds each of them to the areas' repositories.
void addPayablesRepositories(AreaRepositories& repositories);

} // namespace ravelin
