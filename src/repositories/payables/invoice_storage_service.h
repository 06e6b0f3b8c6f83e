#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin::platform {
class FileStorage;
}

namespace ravelin {

// The PDFs of a store's invoices in file storage, one per invoice at
// "stores/<store id>/invoices/<invoice id>/invoice.pdf".
class InvoiceStorageService {
public:
    InvoiceStorageService(std::shared_ptr<platform::FileStorage> storage, QString storeId);

    // The failure of a store without file storage.
    static inline const QString kNoStorage = QStringLiteral("No file storage is set up for invoices.");

    static QString pathFor(const QString& storeId, const QString& invoiceId);
    // Stores the PDF of the invoice and gives its path; fails with the storage error.
    QCoro::Task<QString> upload(QString invoiceId, QByteArray pdf) const;
    // Where the invoice's PDF can be opened; fails when none is stored, or when the id
    // is not one segment of a path.
    QCoro::Task<QUrl> downloadUrl(QString invoiceId) const;
    // Removes the invoice's PDF; an absent one is no error.
    QCoro::Task<> remove(QString invoiceId) const;

private:
    std::shared_ptr<platform::FileStorage> storage_;
    QString storeId_;
};

} // namespace ravelin
