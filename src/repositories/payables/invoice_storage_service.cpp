#include "repositories/payables/invoice_storage_service.h"

#include "platform/error.h"
#include "platform/file_storage/file_storage.h"
#include "platform/file_storage/object_path.h"
#include "repositories/firestore_repository.h"

namespace ravelin {

InvoiceStorageService::InvoiceStorageService(std::shared_ptr<platform::FileStorage> storage, QString storeId)
    : storage_(std::move(storage)), storeId_(std::move(storeId))
{
}

QString InvoiceStorageService::pathFor(const QString& storeId, const QString& invoiceId)
{
    return QStringLiteral("stores/") + FirestoreRepository::storeSegment(storeId) + QStringLiteral("/invoices/") + invoiceId
        + QStringLiteral("/invoice.pdf");
}

QCoro::Task<QString> InvoiceStorageService::upload(QString invoiceId, QByteArray pdf) const
{
    const std::shared_ptr<platform::FileStorage> storage = storage_;
    co_return co_await storage->upload(pathFor(storeId_, invoiceId), std::move(pdf), QStringLiteral("application/pdf"));
}

QCoro::Task<QUrl> InvoiceStorageService::downloadUrl(QString invoiceId) const
{
    // The id comes from a shared record: it must not lead out of the invoice's folder.
    const QString path = pathFor(storeId_, invoiceId);
    if (invoiceId.contains(u'/') || !platform::ObjectPath::problem(path).isEmpty())
        throw Error(QStringLiteral("This invoice has no PDF of its own to open."));
    const std::shared_ptr<platform::FileStorage> storage = storage_;
    co_return co_await storage->downloadUrl(path);
}

QCoro::Task<> InvoiceStorageService::remove(QString invoiceId) const
{
    const std::shared_ptr<platform::FileStorage> storage = storage_;
    co_await storage->remove(pathFor(storeId_, invoiceId));
}

} // namespace ravelin
