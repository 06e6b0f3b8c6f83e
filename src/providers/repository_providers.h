#pragma once

#include "state/provider.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class FirestoreAppRoleRepository;
class FirestoreAppUserRepository;
class FirestoreBankRepository;
class FirestoreBarMenuConfigRepository;
class FirestoreBarTabSyncRepository;
class FirestoreBarTabWriteOffRepository;
class FirestoreCapitalRepository;
class FirestoreCreditCardRepository;
class FirestoreCustomerRequestRepository;
class FirestoreDirectorLoanRepository;
class FirestoreDismissedAlertsRepository;
class FirestoreDueDiligenceRepository;
class FirestoreEmailOutboxRepository;
class FirestoreExpensePayeeRepository;
class FirestoreFixedAssetRepository;
class FirestoreInventoryValuationRepository;
class FirestoreInvoiceRepository;
class FirestoreLoanRepository;
class FirestoreLoyaltyRepository;
class FirestoreMappingConfigRepository;
class FirestoreMembershipRepository;
class FirestoreParsingTemplateRepository;
class FirestorePaymentRatesRepository;
class FirestorePayrollConfigRepository;
class FirestorePayrollRepository;
class FirestorePlannedPaymentRepository;
class FirestorePosLiveRepository;
class FirestorePosSettlementRepository;
class FirestorePriceAuditRepository;
class FirestorePriceLabelRepository;
class FirestoreRecurringCostsRepository;
class FirestoreReorderThresholdRepository;
class FirestoreRestockListRepository;
class FirestoreRestockRepository;
class FirestoreStaffRepository;
class FirestoreStockTakeRepository;
class FirestoreSupplierCatalogueRepository;
class FirestoreSupplierOrderRepository;
class FirestoreSupplierRepository;
class FirestoreVatReturnsRepository;

// The current store id, from the connection settings' store URL; empty while they
// are loading, failed, absent or lack the URL or the token. A reload keeps the id.
extern const state::Provider<QString> storeIdProvider;
// The store id while signed in, else empty: live lists that must stop at sign-out
// watch this one.
extern const state::Provider<QString> listenerStoreIdProvider;

// The accounts' memberships, for the current document store.
extern const state::Provider<std::shared_ptr<FirestoreMembershipRepository>> membershipRepositoryProvider;

// The store id recorded on the signed-in account's membership; none while signed out,
// without a membership or when it holds no text store id (an empty one is given as
// it is). A failed read reaches the caller.
QCoro::Task<std::optional<QString>> accountStoreId(state::ProviderContainer& container);

// The store id recorded on the signed-in account when it is not empty, falling back
// to the device's store id. Never fails.
QCoro::Task<QString> resolveAuthoritativeStoreId(state::ProviderContainer& container);

// One repository per stored area, each built for the current store id and kept alive;
// a new store id gives every one of them a new instance.
extern const state::Provider<std::shared_ptr<FirestoreAppUserRepository>> appUserRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreAppRoleRepository>> appRoleRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreLoyaltyRepository>> loyaltyRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreBarTabSyncRepository>> barTabSyncRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreBarTabWriteOffRepository>> barTabWriteOffRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreBarMenuConfigRepository>> barMenuConfigRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePosSettlementRepository>> posSettlementRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePosLiveRepository>> posLiveRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreStockTakeRepository>> stockTakeRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreRestockRepository>> restockRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreReorderThresholdRepository>> reorderThresholdRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreRestockListRepository>> restockListRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreSupplierRepository>> supplierRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreSupplierCatalogueRepository>> supplierCatalogueRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreDueDiligenceRepository>> dueDiligenceRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePriceLabelRepository>> priceLabelRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePriceAuditRepository>> priceAuditRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreMappingConfigRepository>> mappingConfigRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreParsingTemplateRepository>> parsingTemplateRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreSupplierOrderRepository>> supplierOrderRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreCustomerRequestRepository>> customerRequestRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreDismissedAlertsRepository>> dismissedAlertsRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePaymentRatesRepository>> paymentRatesRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreInventoryValuationRepository>>
    inventoryValuationRepositoryProvider;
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
extern const state::Provider<std::shared_ptr<FirestoreVatReturnsRepository>> vatReturnsRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreStaffRepository>> staffRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePayrollRepository>> payrollRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePayrollConfigRepository>> payrollConfigRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreEmailOutboxRepository>> emailOutboxRepositoryProvider;

// The order ids of the sales alerts that users dismissed on any till, live. While the
// store id is empty it delivers nothing and stays loading.
extern const state::StreamProvider<QSet<QString>> dismissedAlertsStreamProvider;
// The current bar-tab change signal id, live; nothing while the store id is empty.
extern const state::StreamProvider<QString> barTabSyncSignalProvider;

} // namespace ravelin
