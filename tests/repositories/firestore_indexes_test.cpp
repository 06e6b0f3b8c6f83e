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
#include "repositories/documents/firestore_email_outbox_repository.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "repositories/payables/firestore_expense_payee_repository.h"
#include "repositories/payables/firestore_fixed_asset_repository.h"
#include "repositories/stock/firestore_inventory_valuation_repository.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "repositories/payables/firestore_loan_repository.h"
#include "repositories/pos/firestore_loyalty_repository.h"
#include "repositories/suppliers/firestore_mapping_config_repository.h"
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
#include "support/cloud/cloud_test_support.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using namespace Qt::StringLiterals;

namespace {

template <typename... Repository>
std::vector<std::unique_ptr<FirestoreRepository>> build(const std::shared_ptr<platform::DocumentStore>& store)
{
    std::vector<std::unique_ptr<FirestoreRepository>> repositories;
    (repositories.push_back(std::make_unique<Repository>(store, u"s1"_s)), ...);
    return repositories;
}

// One of every repository the application builds (repository_providers.h).
std::vector<std::unique_ptr<FirestoreRepository>> everyRepository(const std::shared_ptr<platform::DocumentStore>& store)
{
    return build<FirestoreAppUserRepository, FirestoreAppRoleRepository, FirestoreLoyaltyRepository,
        FirestoreBarTabSyncRepository, FirestoreBarTabWriteOffRepository, FirestoreBarMenuConfigRepository,
        FirestorePosSettlementRepository, FirestorePosLiveRepository, FirestoreStockTakeRepository,
        FirestoreRestockRepository, FirestoreReorderThresholdRepository, FirestoreRestockListRepository,
        FirestoreSupplierRepository, FirestoreSupplierCatalogueRepository, FirestoreDueDiligenceRepository,
        FirestorePriceLabelRepository, FirestorePriceAuditRepository, FirestoreMappingConfigRepository,
        FirestoreParsingTemplateRepository, FirestoreSupplierOrderRepository, FirestoreCustomerRequestRepository,
        FirestoreDismissedAlertsRepository, FirestorePaymentRatesRepository, FirestoreInventoryValuationRepository,
        FirestoreInvoiceRepository, FirestoreBankRepository, FirestoreExpensePayeeRepository,
        FirestoreCreditCardRepository, FirestoreLoanRepository, FirestoreCapitalRepository,
        FirestoreDirectorLoanRepository, FirestoreFixedAssetRepository, FirestoreRecurringCostsRepository,
        FirestorePlannedPaymentRepository, FirestoreVatReturnsRepository, FirestoreStaffRepository,
        FirestorePayrollRepository, FirestorePayrollConfigRepository, FirestoreEmailOutboxRepository>(store);
}

} // namespace

// Every query the repositories report runs against the project's own index definitions
// (firestore.indexes.json) on the fake database, which refuses a query that needs an
// index the file lacks: a missing index shows here and not in the shop.
TEST(RepositoryQueries, TheProjectsIndexesServeEveryQueryTheRepositoriesMake)
{
    QTemporaryDir dir;
    const auto fake = makeFakeFirestore(dir.path());
    const auto store = std::make_shared<platform::FirestoreRestStore>(
        fastOptions(fake->baseUrl()), testNetwork(), signedOut());
    for (const auto& repository : everyRepository(store)) {
        for (const RepositoryQuery& query : repository->queries()) {
            SCOPED_TRACE(query.name.toStdString());
            EXPECT_TRUE(query.query.collection().startsWith(u"stores/s1/"_s)) << "a query outside its store";
            EXPECT_NO_THROW(await(store->get(query.query)));
        }
    }
}
