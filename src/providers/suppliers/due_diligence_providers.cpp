#include "providers/suppliers/due_diligence_providers.h"

#include "platform/error.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"

namespace ravelin {

const state::Provider<int> complianceActionCountProvider(
    QStringLiteral("complianceActionCountProvider"), [](state::Ref&) { return 0; });

const state::Provider<std::shared_ptr<DueDiligenceRuns>> dueDiligenceRunsProvider(
    QStringLiteral("dueDiligenceRunsProvider"),
    [](state::Ref&) -> std::shared_ptr<DueDiligenceRuns> { return std::make_shared<UnavailableDueDiligenceRuns>(); });

QCoro::Task<DueDiligenceCheck> UnavailableDueDiligenceRuns::runAwrsCheck(Supplier)
{
    throw Error(kChecksUnavailableMessage);
    co_return DueDiligenceCheck{};
}

QCoro::Task<std::optional<DueDiligenceCheck>> UnavailableDueDiligenceRuns::runVatCheck(Supplier)
{
    throw Error(kChecksUnavailableMessage);
    co_return std::nullopt;
}

QCoro::Task<std::optional<DueDiligenceCheck>> UnavailableDueDiligenceRuns::runCompaniesHouseCheck(Supplier)
{
    throw Error(kChecksUnavailableMessage);
    co_return std::nullopt;
}

QCoro::Task<QVariantMap> UnavailableDueDiligenceRuns::lookupCompany(QString)
{
    throw Error(kChecksUnavailableMessage);
    co_return QVariantMap{};
}

const state::NotifierProvider<DueDiligenceNotifier> dueDiligenceProvider(QStringLiteral("dueDiligenceProvider"));

DueDiligenceNotifier::DueDiligenceNotifier() : StoreLiveListNotifier(dueDiligenceRepositoryProvider) {}

platform::ListenerRegistration DueDiligenceNotifier::watch(const FirestoreDueDiligenceRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    return repository.stream(std::move(onItems), std::move(onError));
}

void DueDiligenceNotifier::reportError(const QString& message) const
{
    platform::CrashLog::record(message, QString(), QStringLiteral("due-diligence-stream"));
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
        for (const CompanyRecord& record : ref.watch(companyRecordListProvider))
            bySupplier.insert(record.supplierId, record);
        return bySupplier;
    });

const state::Family<state::Provider<std::optional<SupplierCompliance>>, QString> supplierComplianceForProvider(
    QStringLiteral("supplierComplianceForProvider"),
    [](state::Ref& ref, const QString& supplierId) -> std::optional<SupplierCompliance> {
        for (const Supplier& supplier : ref.watch(suppliersProvider)) {
            if (supplier.id != supplierId)
                continue;
            if (supplier.isService)
                return std::nullopt;
            const QHash<QString, CompanyRecord> records = ref.watch(companyRecordsProvider);
            const auto record = records.constFind(supplierId);
            return SupplierCompliance::of(supplier, ref.watch(dueDiligenceProvider),
                record == records.cend() ? std::nullopt : std::optional<CompanyRecord>(*record));
        }
        return std::nullopt;
    },
    state::Lifetime::Disposable);

} // namespace ravelin
