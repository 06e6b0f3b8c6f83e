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

// The PDF certificates of a store's due-diligence checks in file storage, one per
// check at "stores/<store id>/due_diligence/<check id>/certificate.pdf".
class DueDiligenceStorageService {
public:
    static inline const QString kContentType = QStringLiteral("application/pdf");
    static inline const QString kContentDisposition = QStringLiteral("inline; filename=\"due-diligence-certificate.pdf\"");
    static inline const QString kNotThisStoresCertificate =
        QStringLiteral("This certificate is not one of this shop's due-diligence certificates, so it is not opened.");

    // The failure of a store without file storage.
    static inline const QString kNoStorage = QStringLiteral("No file storage is set up for certificates.");

    DueDiligenceStorageService(std::shared_ptr<platform::FileStorage> storage, QString storeId);

    const QString& storeId() const { return storeId_; }
    // The certificate's object path; a check id that is not one path segment is refused.
    QString path(const QString& checkId) const;
    // Stores the PDF as the check's certificate, replacing an earlier one, and gives
    // its path; fails with the storage error.
    QCoro::Task<QString> upload(QString checkId, QByteArray pdf) const;
    // The address to open a stored certificate from. The path comes from a shared
    // record, so only one under this store's due-diligence folder is opened; anything
    // else (another store's object, an address, a path leaving the folder) fails with
    // kNotThisStoresCertificate, and a missing object with the storage error.
    QCoro::Task<QUrl> getDownloadUrl(QString objectPath) const;

private:
    QString folder() const;

    std::shared_ptr<platform::FileStorage> storage_;
    QString storeId_;
};

} // namespace ravelin
