#include "screens/suppliers/certificate_opening.h"

#include "platform/desktop_launcher.h"
#include "platform/error.h"
#include "providers/platform_providers.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "repositories/suppliers/due_diligence_storage_service.h"
#include "state/provider_container.h"

#include <QUrl>

namespace ravelin::suppliers {

QCoro::Task<std::optional<CertificateNotice>> openOrMakeCertificate(
    state::ProviderContainer& container, DueDiligenceCheck check, std::optional<Supplier> supplier)
{
    if (!check.pdfStoragePath) {
        const std::optional<QString> failure =
            co_await container.notifier(dueDiligenceProvider).attachCertificate(check, std::move(supplier));
        if (failure)
            co_return CertificateNotice{QStringLiteral("Could not generate the certificate: ") + *failure, true};
        co_return CertificateNotice{QStringLiteral("Certificate regenerated \u2014 tap again to open it")};
    }
    std::optional<QString> failure;
    try {
        const DueDiligenceStorageService storage = co_await resolveDueDiligenceStorageService(container);
        const QUrl address = co_await storage.getDownloadUrl(*check.pdfStoragePath);
        if (!container.read(desktopLauncherProvider)->openUrl(address))
            failure = QStringLiteral("no program opened ") + address.toDisplayString();
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (failure)
        co_return CertificateNotice{QStringLiteral("Could not open the certificate: ") + *failure, true};
    co_return std::nullopt;
}

} // namespace ravelin::suppliers
