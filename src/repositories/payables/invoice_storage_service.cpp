/*
 * Files invoice PDFs in file storage and opens or deletes them again. upload builds the path
 * itself through pathFor, while remove and getDownloadUrl take a recorded path and check its shape
 * before the storage is asked.
 */
#include "repositories/payables/invoice_storage_service.h"

#include "platform/cloud/cloud_service_error.h"
#include "platform/error.h"
#include "platform/file_storage/file_storage.h"
#include "platform/file_storage/object_path.h"
#include "repositories/firestore_repository.h"

namespace ravelin {

namespace {
const QString kStores = QStringLiteral("stores");
const QString kInvoices = QStringLiteral("invoices");
const QString kFileName = QStringLiteral("invoice.pdf");

void requireInvoicePdf(const QString& objectPath)
{
    if (!InvoiceStorageService::isInvoicePdfPath(objectPath))
        throw Error(InvoiceStorageService::kNotAnInvoicePdf);
}
} // namespace

InvoiceStorageService::InvoiceStorageService(std::shared_ptr<platform::FileStorage> storage, QString storeId)
    : storage_(std::move(storage)), storeId_(std::move(storeId))
{
}

QString InvoiceStorageService::pathFor(const QString& storeId, const QString& invoiceId)
{
    // A slash in the id would add a segment: "a/b" gives six, which isInvoicePdfPath, wanting
    // five, would later refuse to open or delete.
    if (invoiceId.isEmpty() || invoiceId.contains(u'/'))
        throw Error(QStringLiteral("\"%1\" is not an invoice id, so it has no PDF.").arg(invoiceId));
    const QString path = kStores + u'/' + FirestoreRepository::storeSegment(storeId) + u'/' + kInvoices + u'/' + invoiceId
        + u'/' + kFileName;
    platform::ObjectPath::require(path);
    return path;
}

bool InvoiceStorageService::isInvoicePdfPath(const QString& objectPath)
{
    const QStringList segments = objectPath.split(u'/');
    // "stores/s1/invoices/i7/invoice.pdf" splits into five segments; 0, 2 and 4 are fixed, while 1
    // (the store) and 3 (the invoice) may vary.
    return segments.size() == 5 && segments[0] == kStores && segments[2] == kInvoices && segments[4] == kFileName
        && platform::ObjectPath::problem(objectPath).isEmpty();
}

bool InvoiceStorageService::isPdfPathOf(const QString& objectPath, const QString& invoiceId)
{
    // The shape check comes first, so section 3 is known to be the invoice id's segment.
    return isInvoicePdfPath(objectPath) && objectPath.section(u'/', 3, 3) == invoiceId;
}

QCoro::Task<QString> InvoiceStorageService::upload(QString invoiceId, QByteArray pdf) const
{
    const QString path = pathFor(storeId_, invoiceId);
    // The coroutine's own copy keeps the storage alive while suspended, even if this service is
    // destroyed meanwhile.
    const std::shared_ptr<platform::FileStorage> storage = storage_;
    co_return co_await storage->upload(path, std::move(pdf), kContentType);
}

QCoro::Task<> InvoiceStorageService::remove(QString objectPath) const
{
    requireInvoicePdf(objectPath);
    const std::shared_ptr<platform::FileStorage> storage = storage_;
    co_await storage->remove(std::move(objectPath));
}

QCoro::Task<QUrl> InvoiceStorageService::getDownloadUrl(QString objectPath) const
{
    requireInvoicePdf(objectPath);
    const std::shared_ptr<platform::FileStorage> storage = storage_;
    co_return co_await storage->downloadUrl(std::move(objectPath));
}

bool isStorageAuthError(std::exception_ptr error)
{
    // Rethrowing is how the type behind an exception_ptr is found; the pointer must not be null.
    // Only HTTP 401 and 403 count.
    try {
        std::rethrow_exception(error);
    } catch (const platform::CloudServiceError& e) {
        return e.httpStatus() == 401 || e.httpStatus() == 403;
    } catch (...) {
        return false;
    }
}

} // namespace ravelin
