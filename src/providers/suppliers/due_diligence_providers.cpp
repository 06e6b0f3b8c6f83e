/*
 * Keeps a store's supplier due-diligence data live and hands its checks to whatever can run them.
 * Two live lists, the recorded checks and the company records, come from the same repository; with
 * the suppliers they go into one ComplianceOverview worked out on the thread pool. The latest
 * checks, the compliance list and the action count are cut from that one overview, so they agree
 * with one another. Checks take another path: dueDiligenceRunsProvider gives an object that passes
 * them to DueDiligenceNotifier, or one that refuses while there is no store id.
 */
#include "providers/suppliers/due_diligence_providers.h"

#include "platform/background.h"
#include "platform/error.h"
#include "platform/value_releaser.h"
#include "providers/store_file_storage.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/due_diligence_service_providers.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "providers/value_releaser_provider.h"
#include "repositories/suppliers/due_diligence_storage_service.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "state/provider_container.h"

#include <QPointer>

namespace ravelin {

namespace {

// Runs the checks through the store's due-diligence state, which records them.
class RecordedDueDiligenceRuns : public DueDiligenceRuns {
public:
    explicit RecordedDueDiligenceRuns(state::ProviderContainer& container) : container_(container) {}

    QCoro::Task<DueDiligenceCheck> runAwrsCheck(Supplier supplier) override
    {
        // Looked up at the time of the call and not held since construction, so a check goes to
        // the notifier the container has then.
        co_return co_await container_.notifier(dueDiligenceProvider).runAwrsCheck(std::move(supplier));
    }
    QCoro::Task<CheckRun> runVatCheck(Supplier supplier) override
    {
        co_return co_await container_.notifier(dueDiligenceProvider).runVatCheck(std::move(supplier));
    }
    QCoro::Task<CheckRun> runCompaniesHouseCheck(Supplier supplier) override
    {
        co_return co_await container_.notifier(dueDiligenceProvider).runCompaniesHouseCheck(std::move(supplier));
    }
    QCoro::Task<CompanyLookupAnswer> lookupCompany(QString companyNumber) override
    {
        // Asked of the service itself, past the notifier that records checks. The local pointer
        // lives in the coroutine's frame, so the service stays until its answer is in, even if the
        // provider has made a new one meanwhile.
        const std::shared_ptr<HmrcCheckService> hmrc = container_.read(hmrcCheckServiceProvider);
        co_return co_await hmrc->lookupCompany(std::move(companyNumber));
    }

private:
    // Not owned: nothing may be run through this object once the container is gone.
    state::ProviderContainer& container_;
};

} // namespace

const state::Provider<std::shared_ptr<DueDiligenceRuns>> dueDiligenceRunsProvider(
    QStringLiteral("dueDiligenceRunsProvider"), [](state::Ref& ref) -> std::shared_ptr<DueDiligenceRuns> {
        // Watched, so a change of the store id rebuilds the provider with the other kind of runs;
        // an object fetched earlier keeps its kind.
        if (ref.watch(listenerStoreIdProvider).isEmpty())
            return std::make_shared<UnavailableDueDiligenceRuns>();
        return std::make_shared<RecordedDueDiligenceRuns>(ref.container());
    });

QCoro::Task<DueDiligenceCheck> UnavailableDueDiligenceRuns::runAwrsCheck(Supplier)
{
    throw Error(kChecksUnavailableMessage);
    // Not reached, but it makes the function a coroutine: the error is kept in the task and thrown
    // where the caller awaits it. Without a co_return the throw would come out of the call itself.
    co_return DueDiligenceCheck{};
}

QCoro::Task<CheckRun> UnavailableDueDiligenceRuns::runVatCheck(Supplier)
{
    throw Error(kChecksUnavailableMessage);
    co_return CheckRun{};
}

QCoro::Task<CheckRun> UnavailableDueDiligenceRuns::runCompaniesHouseCheck(Supplier)
{
    throw Error(kChecksUnavailableMessage);
    co_return CheckRun{};
}

QCoro::Task<CompanyLookupAnswer> UnavailableDueDiligenceRuns::lookupCompany(QString)
{
    throw Error(kChecksUnavailableMessage);
    co_return CompanyLookupAnswer{};
}

// The releaser is read, not watched, so a change of it does not rebuild the notifier.
const state::NotifierProvider<DueDiligenceNotifier> dueDiligenceProvider(QStringLiteral("dueDiligenceProvider"),
    [](state::Ref& ref) { return std::make_unique<DueDiligenceNotifier>(ref.read(valueReleaserProvider)); });

DueDiligenceNotifier::DueDiligenceNotifier(std::shared_ptr<platform::ValueReleaser> releaser)
    : StoreLiveListNotifier(dueDiligenceRepositoryProvider), releaser_(std::move(releaser))
{
}

platform::ListenerRegistration DueDiligenceNotifier::watch(const FirestoreDueDiligenceRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    // The list a new one replaces, or a new one equal to the list held, is let go off the
    // window: freeing tens of thousands of checks would hold it.
    auto replace = [self = QPointer<const DueDiligenceNotifier>(this), releaser = releaser_,
                       onItems = std::move(onItems)](Items items) {
        // Taken first, as onItems puts the new list in its place. If the notifier is already gone
        // there is no list to let go, and an empty one stands in.
        Items before = self ? self->state() : Items();
        // Passed without a move, because the list is still needed for the releaser below.
        onItems(items);
        releaser->release(std::move(before));
        releaser->release(std::move(items));
    };
    return repository.stream(std::move(replace), std::move(onError), releaser_);
}

void DueDiligenceNotifier::reportError(const QString& message) const
{
    platform::CrashLog::breadcrumb(QStringLiteral("FIRESTORE due_diligence stream error: ") + message);
}

const state::NotifierProvider<CompanyRecordsNotifier> companyRecordListProvider(QStringLiteral("companyRecordListProvider"));

CompanyRecordsNotifier::CompanyRecordsNotifier() : StoreLiveListNotifier(dueDiligenceRepositoryProvider) {}

platform::ListenerRegistration CompanyRecordsNotifier::watch(const FirestoreDueDiligenceRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    return repository.streamCompanyRecords(std::move(onItems), std::move(onError));
}

void CompanyRecordsNotifier::reportError(const QString& message) const
{
    platform::CrashLog::record(message, QString(), QStringLiteral("company-records-stream"));
}

const state::Provider<QHash<QString, CompanyRecord>> companyRecordsProvider(
    QStringLiteral("companyRecordsProvider"), [](state::Ref& ref) {
        QHash<QString, CompanyRecord> bySupplier;
        // Of several records with one supplier id the last in the list stays, since insert
        // replaces the value already there.
        for (const CompanyRecord& record : ref.watch(companyRecordListProvider))
            bySupplier.insert(record.supplierId, record);
        return bySupplier;
    });

namespace {

using Overview = std::shared_ptr<const ComplianceOverview>;

// Worked out on the thread pool: over a long history of checks it would stop the window
// each time a check lands. Held by pointer, so that a new one is told without comparing
// it with the last.
const state::FutureProvider<Overview> complianceOverviewProvider(
    QStringLiteral("complianceOverviewProvider"), [](state::Ref& ref) -> QCoro::Task<Overview> {
        // What the work needs is gathered here, before it leaves for the pool, so the background
        // thread uses its own captures and does not touch ref. The time is fixed here too:
        // whatever is judged against now moves on with the next rebuild, not with the clock.
        auto work = [suppliers = ref.watch(suppliersProvider), checks = ref.watch(dueDiligenceProvider),
                        records = ref.watch(companyRecordsProvider), now = QDateTime::currentDateTime(),
                        releaser = ref.read(valueReleaserProvider)] {
            return std::make_shared<const ComplianceOverview>(
                ComplianceOverview::of(suppliers, checks, records, now, releaser));
        };
        // A coroutine lambda's captures live in the lambda object, here a temporary gone at the
        // end of the statement. The work is therefore a parameter, which is moved into the
        // coroutine's frame and lasts as long as the task needs it.
        return [](decltype(work) work) -> QCoro::Task<Overview> {
            co_return co_await platform::runInBackground(std::move(work));
        }(std::move(work));
    });

// The overview last worked out; none before the first.
Overview overviewOf(state::Ref& ref) { return ref.watch(complianceOverviewProvider).valueOr(nullptr); }

} // namespace

const state::Provider<LatestChecks> latestChecksProvider(QStringLiteral("latestChecksProvider"), [](state::Ref& ref) {
    // A null pointer means that no overview has been worked out yet; the result is then empty
    // rather than waited for, and this runs again once one arrives.
    const Overview overview = overviewOf(ref);
    return overview ? overview->latest : LatestChecks();
});

const state::Provider<QList<SupplierCompliance>> supplierComplianceProvider(
    QStringLiteral("supplierComplianceProvider"), [](state::Ref& ref) {
        const Overview overview = overviewOf(ref);
        return overview ? overview->list : QList<SupplierCompliance>();
    });

const state::Family<state::Provider<std::optional<SupplierCompliance>>, QString> supplierComplianceForProvider(
    QStringLiteral("supplierComplianceForProvider"),
    [](state::Ref& ref, const QString& supplierId) -> std::optional<SupplierCompliance> {
        // Searched from the front, so the cost grows with the number of suppliers, and again
        // whenever the list changes.
        for (const SupplierCompliance& compliance : ref.watch(supplierComplianceProvider)) {
            if (compliance.supplier.id == supplierId)
                return compliance;
        }
        return std::nullopt;
    },
    state::Lifetime::Disposable);

const state::Provider<int> complianceActionCountProvider(QStringLiteral("complianceActionCountProvider"), [](state::Ref& ref) {
    const Overview overview = overviewOf(ref);
    return overview ? overview->actionCount : 0;
});

QCoro::Task<DueDiligenceStorageService> resolveDueDiligenceStorageService(state::ProviderContainer& container)
{
    StoreFileStorage files = co_await resolveStoreFileStorage(container, DueDiligenceStorageService::kNoStorage);
    // Both members are moved out, so files must not be used after this.
    co_return DueDiligenceStorageService(std::move(files.storage), std::move(files.storeId));
}

} // namespace ravelin
