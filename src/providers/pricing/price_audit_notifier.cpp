/*
 * Passes price changes to the audit repository, found through the container that build keeps, and
 * logs a failure before handing it on to the caller.
 */
#include "providers/pricing/price_audit_notifier.h"

#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/pricing/pricing_repositories.h"
#include "repositories/pricing/firestore_price_audit_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<PriceAuditNotifier> priceAuditProvider(QStringLiteral("priceAuditProvider"));

std::monostate PriceAuditNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    return {};
}

QCoro::Task<> PriceAuditNotifier::recordChanges(QList<PriceChangeAudit> records)
{
    const std::shared_ptr<FirestorePriceAuditRepository> repository = container_->read(priceAuditRepositoryProvider);
    // Taken before the list is moved into the call, because the handler below still needs the
    // number for its message.
    const qsizetype count = records.size();
    try {
        co_await repository->recordChanges(std::move(records));
    } catch (const std::exception& e) {
        platform::CrashLog::record(
            QStringLiteral("%1 price changes were not recorded in the audit: %2").arg(count).arg(errorMessage(e)),
            QString(), kLogSource);
        throw;
    }
}

} // namespace ravelin
