#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>

namespace ravelin::platform {
class FileStorage;
}

namespace ravelin {

// The PDFs of a store's invoices in file storage, one per invoice at
// "stores/<store id>/invoices/<invoice id>/invoice.pdf"; uploading again replaces it.
// A stored PDF is opened and deleted by the path recorded on its invoice, so it is
// found where it was filed even when the store id has changed since. That path comes
// from a shared record, so only an invoice PDF's path is opened or deleted.
class InvoiceStorageService {
public:
    static inline const QString kContentType = QStringLiteral("application/pdf");
    static inline const QString kNotAnInvoicePdf =
        QStringLiteral("This file is not one of the shop's invoice PDFs, so it is left alone.");

    // The failure of a store without file storage.
    static inline const QString kNoStorage = QStringLiteral("No file storage is set up for invoices.");

    InvoiceStorageService(std::shared_ptr<platform::FileStorage> storage, QString storeId);

    const QString& storeId() const { return storeId_; }
    // The invoice's object path; an invoice id that is not one path segment is refused.
    static QString pathFor(const QString& storeId, const QString& invoiceId);
    // Whether the path names an invoice's PDF, under any store; with an invoice id, that
    // invoice's own.
    static bool isInvoicePdfPath(const QString& objectPath);
    static bool isPdfPathOf(const QString& objectPath, const QString& invoiceId);

    // Stores the PDF at the invoice's path and gives the path; fails with the storage
    // error.
    QCoro::Task<QString> upload(QString invoiceId, QByteArray pdf) const;
    // Deletes the object; one already missing is no error. A path that is no invoice
    // PDF's fails with kNotAnInvoicePdf, other failures with the storage error.
    QCoro::Task<> remove(QString objectPath) const;
    // Where the stored PDF can be opened; fails with kNotAnInvoicePdf for a path that
    // is no invoice PDF's, and with the storage error when it is missing or refused.
    QCoro::Task<QUrl> getDownloadUrl(QString objectPath) const;

private:
    std::shared_ptr<platform::FileStorage> storage_;
    QString storeId_;
};

// Whether the failure is the cloud storage refusing the signed-in account (its sign-in
// has expired or is not accepted), which the user mends by signing in again.
bool isStorageAuthError(std::exception_ptr error);


} // namespace ravelin
