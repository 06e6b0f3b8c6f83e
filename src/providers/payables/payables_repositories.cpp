/*
 * Defines one provider for each payables repository and puts them all into the areas'
 * repositories. Notifiers and services reach a repository through its provider, either by passing
 * the provider to their base class or by reading it from a container. The header only
 * forward-declares the repository classes, so this is where their full definitions are included
 * for repositoryProvider to work with. A new repository needs three things: its extern
 * declaration, its definition here and its line in addPayablesRepositories.
 */
#include "providers/payables/payables_repositories.h"

#include "providers/area_repositories.h"
#include "providers/repository_provider.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "repositories/payables/firestore_capital_repository.h"
#include "repositories/payables/firestore_credit_card_repository.h"
#include "repositories/payables/firestore_director_loan_repository.h"
#include "repositories/payables/firestore_expense_payee_repository.h"
#include "repositories/payables/firestore_fixed_asset_repository.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "repositories/payables/firestore_loan_repository.h"
#include "repositories/payables/firestore_planned_payment_repository.h"
#include "repositories/payables/firestore_recurring_costs_repository.h"

namespace ravelin {

// The text given to each provider repeats its variable name, so rename both together. The extern
// declarations in the header matter as well: a const object at namespace scope is otherwise
// private to its own source file. The order in which such objects are initialised across source
// files is not fixed, so no other file's namespace-scope initialiser should use these. The pointer
// read from this provider can be null, which addStockInvoice and deleteStockInvoice test for
// before using it.
const state::Provider<std::shared_ptr<FirestoreInvoiceRepository>> invoiceRepositoryProvider =
    repositoryProvider<FirestoreInvoiceRepository>("invoiceRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreBankRepository>> bankRepositoryProvider =
    repositoryProvider<FirestoreBankRepository>("bankRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreExpensePayeeRepository>> expensePayeeRepositoryProvider =
    repositoryProvider<FirestoreExpensePayeeRepository>("expensePayeeRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreCreditCardRepository>> creditCardRepositoryProvider =
    repositoryProvider<FirestoreCreditCardRepository>("creditCardRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreLoanRepository>> loanRepositoryProvider =
    repositoryProvider<FirestoreLoanRepository>("loanRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreCapitalRepository>> capitalRepositoryProvider =
    repositoryProvider<FirestoreCapitalRepository>("capitalRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreDirectorLoanRepository>> directorLoanRepositoryProvider =
    repositoryProvider<FirestoreDirectorLoanRepository>("directorLoanRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreFixedAssetRepository>> fixedAssetRepositoryProvider =
    repositoryProvider<FirestoreFixedAssetRepository>("fixedAssetRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreRecurringCostsRepository>> recurringCostsRepositoryProvider =
    repositoryProvider<FirestoreRecurringCostsRepository>("recurringCostsRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePlannedPaymentRepository>> plannedPaymentRepositoryProvider =
    repositoryProvider<FirestorePlannedPaymentRepository>("plannedPaymentRepositoryProvider");

// Called by both registerPayablesArea and registerPayablesLogic, so a provider added here reaches
// either way of registering the area.
void addPayablesRepositories(AreaRepositories& repositories)
{
    repositories.add(invoiceRepositoryProvider);
    repositories.add(bankRepositoryProvider);
    repositories.add(expensePayeeRepositoryProvider);
    repositories.add(creditCardRepositoryProvider);
    repositories.add(loanRepositoryProvider);
    repositories.add(capitalRepositoryProvider);
    repositories.add(directorLoanRepositoryProvider);
    repositories.add(fixedAssetRepositoryProvider);
    repositories.add(recurringCostsRepositoryProvider);
    repositories.add(plannedPaymentRepositoryProvider);
}

} // namespace ravelin
