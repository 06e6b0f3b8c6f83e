#include "providers/payables/invoice_pdf_storage.h"

#include "providers/store_file_storage.h"

namespace ravelin {

QCoro::Task<InvoiceStorageService> resolveInvoiceStorageService(state::ProviderContainer& container)
{
    StoreFileStorage files = co_await resolveStoreFileStorage(container, InvoiceStorageService::kNoStorage);
    co_return InvoiceStorageService(std::move(files.storage), std::move(files.storeId));
}

} // namespace ravelin
