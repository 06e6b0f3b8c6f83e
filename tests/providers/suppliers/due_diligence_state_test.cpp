/*
 * Writes suppliers and checks into the embedded store and reads back what the compliance providers
 * derive from them: the ordered list, the entry for one supplier and the badge count. Nothing is
 * pushed into the providers directly, so each step writes a document and then polls until the
 * derived values have caught up.
 */
#include "platform/crash_log.h"
#include "providers/store_fixture.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "registry/application_areas.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// The shared due-diligence state on a signed-in device of the embedded store.
struct DueDiligenceStateTest : test::StoreFixture {
    // Waiting for the first listing comes last, so a test's own writes arrive as changes to a list
    // that is already loaded.
    void SetUp() override
    {
        platform::CrashLog::init();
        areas = applicationLogic();
        configure();
        start();
        signIn();
        await(container->notifier(suppliersProvider).listed());
    }

    void putSupplier(const QString& id, const QString& name, std::optional<QString> awrs, bool isService = false)
    {
        Supplier supplier;
        supplier.id = id;
        supplier.name = name;
        supplier.awrsUrn = std::move(awrs);
        supplier.isService = isService;
        await(store->set(path("suppliers/" + id), supplier.toMap()));
    }
    // The id joins supplier and age, as in "new1" and "new0", so two checks of one supplier need
    // different ages or the second replaces the first.
    void putCheck(const QString& supplierId, CheckOutcome outcome, qint64 daysAgo)
    {
        DueDiligenceCheck check;
        check.id = supplierId + QString::number(daysAgo);
        check.supplierId = supplierId;
        check.supplierName = supplierId;
        check.type = CheckType::awrs;
        check.outcome = outcome;
        check.checkedAt = QDateTime::currentDateTime().addDays(-daysAgo);
        await(container->read(dueDiligenceRepositoryProvider)->upsert(check));
    }
    // Keeps the provider's order, which the test compares as well as the membership.
    QStringList listedIds()
    {
        QStringList ids;
        for (const SupplierCompliance& entry : container->read(supplierComplianceProvider))
            ids << entry.supplier.id;
        return ids;
    }
};

TEST_F(DueDiligenceStateTest, TheBadgeCountsStockSuppliersNeedingActionAndFollowsNewChecks)
{
    const QString urn = QStringLiteral("XQAW00000123456");
    putSupplier(QStringLiteral("ok"), QStringLiteral("Osprey"), urn);
    putSupplier(QStringLiteral("none"), QStringLiteral("Finch"), std::nullopt);
    putSupplier(QStringLiteral("new"), QStringLiteral("Heron"), urn);
    putSupplier(QStringLiteral("svc"), QStringLiteral("Cleaners"), std::nullopt, true);
    putCheck(QStringLiteral("ok"), CheckOutcome::approved, 10);
    // Suppliers and checks arrive separately, so both conditions are polled together. The count is
    // 2 because "none" has no URN and "new" has one that was never checked; "ok" has an approval
    // ten days old.
    ASSERT_TRUE(processUntil([&] { return listedIds().size() == 3 && container->read(complianceActionCountProvider) == 2; }));
    EXPECT_EQ(listedIds(), (QStringList{QStringLiteral("none"), QStringLiteral("new"), QStringLiteral("ok")}));
    // A service supplier has no compliance entry at all, which is why the list holds three of the
    // four.
    EXPECT_FALSE(container->read(supplierComplianceForProvider(QStringLiteral("svc"))));

    putCheck(QStringLiteral("new"), CheckOutcome::notFound, 1);
    // The entry can be dereferenced because "new" was already in the list above.
    ASSERT_TRUE(processUntil([&] { return container->read(supplierComplianceForProvider(QStringLiteral("new")))->hasFinding(); }));
    // "new" needed action before the finding and still does, so it is counted once and the total
    // stays 2.
    EXPECT_EQ(container->read(complianceActionCountProvider), 2);
    // A finding outranks a missing URN: "new" moves ahead of "none".
    EXPECT_EQ(listedIds().first(), QStringLiteral("new"));

    // Zero days old is newer than the finding of a day ago, and the newest check decides. Only
    // "none" is left to count.
    putCheck(QStringLiteral("new"), CheckOutcome::approved, 0);
    EXPECT_TRUE(processUntil([&] { return container->read(complianceActionCountProvider) == 1; }));
}

} // namespace
