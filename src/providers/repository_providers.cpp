/*
 * Derives the current store id from the connection settings and builds the repositories that work
 * under it. storeIdProvider feeds each repository made through the repositoryProvider template, so
 * a new store id or document store replaces them; the membership repository takes the document
 * store alone. accountStoreId and resolveAuthoritativeStoreId instead read the signed-in account's
 * membership once, on request, and the second falls back to the device's id. The two stream
 * providers at the end watch the store id too and tie a repository listener to their own lifetime.
 */
#include "providers/repository_providers.h"

#include "platform/auth/auth_service.h"
#include "platform/crash_log.h"
#include "platform/document_store/document_store.h"
#include "providers/auth_provider.h"
#include "providers/config_provider.h"
#include "providers/platform_providers.h"
#include "repositories/accounts/firestore_app_role_repository.h"
#include "repositories/accounts/firestore_app_user_repository.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "repositories/bar/firestore_bar_menu_config_repository.h"
#include "repositories/bar/firestore_bar_tab_sync_repository.h"
#include "repositories/bar/firestore_bar_tab_write_off_repository.h"
#include "repositories/payables/firestore_capital_repository.h"
#include "repositories/payables/firestore_credit_card_repository.h"
#include "repositories/purchasing/firestore_customer_request_repository.h"
#include "repositories/payables/firestore_director_loan_repository.h"
#include "repositories/sales/firestore_dismissed_alerts_repository.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "repositories/documents/firestore_email_outbox_repository.h"
#include "repositories/payables/firestore_expense_payee_repository.h"
#include "repositories/payables/firestore_fixed_asset_repository.h"
#include "repositories/stock/firestore_inventory_valuation_repository.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "repositories/payables/firestore_loan_repository.h"
#include "repositories/pos/firestore_loyalty_repository.h"
#include "repositories/suppliers/firestore_mapping_config_repository.h"
#include "repositories/firestore_membership_repository.h"
#include "repositories/suppliers/firestore_parsing_template_repository.h"
#include "repositories/sales/firestore_payment_rates_repository.h"
#include "repositories/people/firestore_payroll_config_repository.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "repositories/payables/firestore_planned_payment_repository.h"
#include "repositories/pos/firestore_pos_live_repository.h"
#include "repositories/pos/firestore_pos_settlement_repository.h"
#include "repositories/pricing/firestore_price_audit_repository.h"
#include "repositories/pricing/firestore_price_label_repository.h"
#include "repositories/payables/firestore_recurring_costs_repository.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"
#include "repositories/stock/firestore_restock_list_repository.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "repositories/people/firestore_staff_repository.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "repositories/suppliers/firestore_supplier_repository.h"
#include "repositories/accounting/firestore_vat_returns_repository.h"
#include "state/provider_container.h"

namespace ravelin {

// Absent or unusable settings become an empty string, not an error, so whoever watches this must
// test for an empty id before using it.
const state::Provider<QString> storeIdProvider(QStringLiteral("storeIdProvider"), [](state::Ref& ref) {
    const auto config = ref.watch(configProvider);
    // Two layers can be missing here: the pointer is null when the state carries no value, and the
    // optional behind it is empty when the settings were loaded but there are none.
    const auto* credentials = config.valueOrNull();
    // The order of the tests matters: the pointer is checked before the optional is looked at, and
    // the optional before the credentials inside it. An error counts on its own, so a value still
    // held beside one is not used.
    if (config.hasError() || !credentials || !credentials->has_value() || !(*credentials)->isConfigured())
        return QString();
    // The id is the cleaned form of the URL, not the URL as typed. Anything compared with it must
    // go through the same sanitiseStoreId.
    return FirestoreRepository::sanitiseStoreId((*credentials)->storeUrl);
});

// With the id "shop-a" in the settings this gives "shop-a" while signed in and an empty string
// after sign-out, though storeIdProvider itself still gives "shop-a".
const state::Provider<QString> listenerStoreIdProvider(QStringLiteral("listenerStoreIdProvider"), [](state::Ref& ref) {
    // Any status other than loggedIn ends here, before the store id is watched. The sign-in state
    // is watched first, so a later sign-in runs this again and reaches the id.
    if (ref.watch(authNotifierProvider) != AuthStatus::loggedIn)
        return QString();
    return ref.watch(storeIdProvider);
});

// Not made through repositoryProvider, because a membership is what tells an account's store id:
// this repository must work before any store id is known, and a change of the device's store does
// not replace it.
const state::Provider<std::shared_ptr<FirestoreMembershipRepository>> membershipRepositoryProvider(
    QStringLiteral("membershipRepositoryProvider"), [](state::Ref& ref) {
        return std::make_shared<FirestoreMembershipRepository>(ref.watch(documentStoreProvider));
    });

// The container is used only before the co_await, and the user and the repository are held in
// locals across it. A sign-out during the wait therefore does not change whose membership is
// returned.
QCoro::Task<std::optional<QString>> accountStoreId(state::ProviderContainer& container)
{
    const auto user = container.read(authServiceProvider)->currentUser();
    if (!user)
        co_return std::nullopt;
    // This shared pointer keeps the repository alive through the wait, even if the provider
    // replaces its instance meanwhile.
    const auto memberships = container.read(membershipRepositoryProvider);
    const std::optional<StoreMembership> membership = co_await memberships->membership(user->uid);
    // A missing membership and a membership without a store id both come out as none. An empty
    // stored id is passed on unchanged, and resolveAuthoritativeStoreId does the filtering.
    co_return membership ? membership->storeId : std::nullopt;
}

// With "shop-a" on the account and "shop-b" on the device the result is "shop-a". With an empty
// id, no id or a failed read on the account it is "shop-b".
QCoro::Task<QString> resolveAuthoritativeStoreId(state::ProviderContainer& container)
{
    // Read before the wait, so the fallback is the device's id as it was at the call: settings
    // changed while the membership is being read do not show in the result.
    const QString local = container.read(storeIdProvider);
    try {
        const std::optional<QString> linked = co_await accountStoreId(container);
        if (linked && !linked->isEmpty())
            co_return *linked;
    } catch (...) {
        // No connection or no permission: the device's own store id serves.
        platform::CrashLog::breadcrumb(QStringLiteral("The account's store id could not be read, the device's serves: ")
            + errorMessage(std::current_exception()));
    }
    // Reached when the account gives no id, an empty one or an error. The device's id may be empty
    // as well, so callers must still be ready for an empty result.
    co_return local;
}

namespace {
// R needs a constructor that takes the document store and the store id, and its full definition
// must be included above, since the header only declares the classes.
template <typename R>
state::Provider<std::shared_ptr<R>> repositoryProvider(const char* name)
{
    // The builder captures nothing and looks up the other providers only when it runs, so
    // constructing these globals does not depend on the order in which source files are
    // initialised.
    return state::Provider<std::shared_ptr<R>>(QString::fromLatin1(name), [](state::Ref& ref) {
        // Both are watched, not read, so a change of either builds a new R. Code that stored the
        // old pointer keeps the old instance with the old store id, so ask the provider again
        // instead of holding on to it. An empty store id is not stopped here: the repository is
        // then built with it.
        return std::make_shared<R>(ref.watch(documentStoreProvider), ref.watch(storeIdProvider));
    });
}
} // namespace

// A provider added to this list also needs its extern declaration in the header. Without one, a
// const at namespace scope is visible in this source file only.
const state::Provider<std::shared_ptr<FirestoreAppUserRepository>> appUserRepositoryProvider =
    repositoryProvider<FirestoreAppUserRepository>("appUserRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreAppRoleRepository>> appRoleRepositoryProvider =
    repositoryProvider<FirestoreAppRoleRepository>("appRoleRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreLoyaltyRepository>> loyaltyRepositoryProvider =
    repositoryProvider<FirestoreLoyaltyRepository>("loyaltyRepositoryProvider");
// barTabSyncSignalProvider below listens through this instance, so replacing the repository also
// restarts that stream.
const state::Provider<std::shared_ptr<FirestoreBarTabSyncRepository>> barTabSyncRepositoryProvider =
    repositoryProvider<FirestoreBarTabSyncRepository>("barTabSyncRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreBarTabWriteOffRepository>> barTabWriteOffRepositoryProvider =
    repositoryProvider<FirestoreBarTabWriteOffRepository>("barTabWriteOffRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreBarMenuConfigRepository>> barMenuConfigRepositoryProvider =
    repositoryProvider<FirestoreBarMenuConfigRepository>("barMenuConfigRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePosSettlementRepository>> posSettlementRepositoryProvider =
    repositoryProvider<FirestorePosSettlementRepository>("posSettlementRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePosLiveRepository>> posLiveRepositoryProvider =
    repositoryProvider<FirestorePosLiveRepository>("posLiveRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreStockTakeRepository>> stockTakeRepositoryProvider =
    repositoryProvider<FirestoreStockTakeRepository>("stockTakeRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreRestockRepository>> restockRepositoryProvider =
    repositoryProvider<FirestoreRestockRepository>("restockRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreReorderThresholdRepository>> reorderThresholdRepositoryProvider =
    repositoryProvider<FirestoreReorderThresholdRepository>("reorderThresholdRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreRestockListRepository>> restockListRepositoryProvider =
    repositoryProvider<FirestoreRestockListRepository>("restockListRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreSupplierRepository>> supplierRepositoryProvider =
    repositoryProvider<FirestoreSupplierRepository>("supplierRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreSupplierCatalogueRepository>> supplierCatalogueRepositoryProvider =
    repositoryProvider<FirestoreSupplierCatalogueRepository>("supplierCatalogueRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreDueDiligenceRepository>> dueDiligenceRepositoryProvider =
    repositoryProvider<FirestoreDueDiligenceRepository>("dueDiligenceRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePriceLabelRepository>> priceLabelRepositoryProvider =
    repositoryProvider<FirestorePriceLabelRepository>("priceLabelRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePriceAuditRepository>> priceAuditRepositoryProvider =
    repositoryProvider<FirestorePriceAuditRepository>("priceAuditRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreMappingConfigRepository>> mappingConfigRepositoryProvider =
    repositoryProvider<FirestoreMappingConfigRepository>("mappingConfigRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreParsingTemplateRepository>> parsingTemplateRepositoryProvider =
    repositoryProvider<FirestoreParsingTemplateRepository>("parsingTemplateRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreSupplierOrderRepository>> supplierOrderRepositoryProvider =
    repositoryProvider<FirestoreSupplierOrderRepository>("supplierOrderRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreCustomerRequestRepository>> customerRequestRepositoryProvider =
    repositoryProvider<FirestoreCustomerRequestRepository>("customerRequestRepositoryProvider");
// dismissedAlertsStreamProvider below takes its listener from this instance.
const state::Provider<std::shared_ptr<FirestoreDismissedAlertsRepository>> dismissedAlertsRepositoryProvider =
    repositoryProvider<FirestoreDismissedAlertsRepository>("dismissedAlertsRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePaymentRatesRepository>> paymentRatesRepositoryProvider =
    repositoryProvider<FirestorePaymentRatesRepository>("paymentRatesRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreInventoryValuationRepository>> inventoryValuationRepositoryProvider =
    repositoryProvider<FirestoreInventoryValuationRepository>("inventoryValuationRepositoryProvider");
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
const state::Provider<std::shared_ptr<FirestoreVatReturnsRepository>> vatReturnsRepositoryProvider =
    repositoryProvider<FirestoreVatReturnsRepository>("vatReturnsRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreStaffRepository>> staffRepositoryProvider =
    repositoryProvider<FirestoreStaffRepository>("staffRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePayrollRepository>> payrollRepositoryProvider =
    repositoryProvider<FirestorePayrollRepository>("payrollRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePayrollConfigRepository>> payrollConfigRepositoryProvider =
    repositoryProvider<FirestorePayrollConfigRepository>("payrollConfigRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreEmailOutboxRepository>> emailOutboxRepositoryProvider =
    repositoryProvider<FirestoreEmailOutboxRepository>("emailOutboxRepositoryProvider");

// The listener's callbacks outlive this builder, so each holds its own copy of the sink. A failure
// is passed on as the stream's error and does not remove the listener here; only disposal does.
const state::StreamProvider<QSet<QString>> dismissedAlertsStreamProvider(
    QStringLiteral("dismissedAlertsStreamProvider"), [](state::Ref& ref, state::Emitter<QSet<QString>> sink) {
        // Watched before the early return below, so that a store id arriving later runs the
        // builder again and starts the listener.
        const QString storeId = ref.watch(storeIdProvider);
        const auto repository = ref.watch(dismissedAlertsRepositoryProvider);
        // Returning without touching the sink reports neither data nor an error, and as no
        // listener was started there is nothing to dispose of.
        if (storeId.isEmpty())
            return;
        // Held by a shared pointer so that the disposal callback can own the registration after
        // the builder has returned, and can itself be copied.
        auto registration = std::make_shared<platform::ListenerRegistration>(
            repository->watch([sink](QSet<QString> orderIds) { sink.data(std::move(orderIds)); },
                [sink](const QString& message) { sink.error(message); }));
        // Without this the listener of the previous store would stay registered after a change of
        // store id, beside the new one.
        ref.onDispose([registration] { registration->remove(); });
    });

// Built the same way as the dismissed alerts. Each id is handed on just as the repository reports
// it: repeated or empty ids are not filtered here, so a consumer that needs that must do it
// itself.
const state::StreamProvider<QString> barTabSyncSignalProvider(
    QStringLiteral("barTabSyncSignalProvider"), [](state::Ref& ref, state::Emitter<QString> sink) {
        const QString storeId = ref.watch(storeIdProvider);
        const auto repository = ref.watch(barTabSyncRepositoryProvider);
        // An empty store id would otherwise start a listener on a repository that belongs to no
        // store.
        if (storeId.isEmpty())
            return;
        auto registration = std::make_shared<platform::ListenerRegistration>(
            repository->watchSignalId([sink](QString signalId) { sink.data(std::move(signalId)); },
                [sink](const QString& message) { sink.error(message); }));
        // Registered only once the listener exists, and the callback holds the last reference to
        // the registration after the builder ends.
        ref.onDispose([registration] { registration->remove(); });
    });

} // namespace ravelin
