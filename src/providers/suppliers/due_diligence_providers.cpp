#include "providers/suppliers/due_diligence_providers.h"

#include "platform/error.h"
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
    return repository.watchChecks(std::move(onItems), std::move(onError));
}

void DueDiligenceNotifier::reportError(const QString& message) const
{
    platform::CrashLog::record(message, QString(), QStringLiteral("due-diligence-stream"));
}

} // namespace ravelin
