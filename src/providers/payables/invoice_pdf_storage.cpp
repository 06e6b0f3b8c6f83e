/*
 * Turns a recorded PDF path into an openable URL, resolving the store's file storage only when the
 * path doesn't begin with "http".
 */
#include "providers/payables/invoice_pdf_storage.h"

#include "platform/error.h"
#include "providers/store_file_storage.h"

namespace ravelin {

QCoro::Task<InvoiceStorageService> resolveInvoiceStorageService(state::ProviderContainer& container)
{
    StoreFileStorage files = co_await resolveStoreFileStorage(container, InvoiceStorageService::kNoStorage);
    co_return InvoiceStorageService(std::move(files.storage), std::move(files.storeId));
}

// The coroutine owns its copy of the path across suspension, but the container is a reference and
// must outlive the task.
QCoro::Task<QUrl> invoicePdfAddress(state::ProviderContainer& container, QString path)
{
    if (path.startsWith(QLatin1String("http"))) {
        const QUrl address(path, QUrl::StrictMode);
        if (!address.isValid() || (address.scheme() != u"https" && address.scheme() != u"http") || address.host().isEmpty())
            throw Error(InvoiceStorageService::kNotAnInvoicePdf);
        co_return address;
    }
    const InvoiceStorageService storage = co_await resolveInvoiceStorageService(container);
    co_return co_await storage.getDownloadUrl(std::move(path));
}

} // namespace ravelin
