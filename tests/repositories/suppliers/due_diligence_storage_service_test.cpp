/*
 * Runs certificate storage against a local and a cloud backend, then checks which store a
 * signed-in account's certificates go to. The parameterized tests build the service over the
 * fixture's files object, upload, and read back through the address the service returns. The last
 * test resolves the service from the provider container instead, so its store id follows the
 * account's membership and not a literal.
 */
#include "platform/error.h"
#include "platform/file_storage/local_file_storage.h"
#include "providers/platform_providers.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "repositories/firestore_membership_repository.h"
#include "repositories/suppliers/due_diligence_storage_service.h"
#include "support/cloud/file_storage_backends.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;

namespace {

class CertificateStorage : public test::FileStorageBackends {
protected:
    // The bytes behind a download address, fetched as a viewer would.
    QByteArray opened(const QUrl& address) const
    {
        // A file address is read from disk; any other is mapped back to its object path and
        // downloaded with a limit of 1 << 20 bytes (1 MiB). A file that can't be opened gives
        // empty bytes, which then fail the caller's comparison.
        if (address.isLocalFile()) {
            QFile file(address.toLocalFile());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        return await(files->download(files->objectPathOf(address), 1 << 20));
    }

    // Holds no storage yet, so each parameterized test assigns a service over files before it uses
    // this one.
    DueDiligenceStorageService service{nullptr, "S"};
};

TEST_P(CertificateStorage, OneCertificatePerCheckStoredToOpenInPlace)
{
    service = DueDiligenceStorageService(files, "S");
    const QString path = "stores/S/due_diligence/C/certificate.pdf";
    EXPECT_EQ(service.path("C"), path);
    EXPECT_EQ(await(service.upload("C", "%PDF-1.7 first")), path);
    // The second upload for a check lands on the same path and replaces the first: the download
    // below must give the second bytes.
    EXPECT_EQ(await(service.upload("C", "%PDF-1.7 second")), path);
    const std::optional<platform::ObjectMetadata> metadata = await(files->metadata(path));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->contentType, "application/pdf");
    EXPECT_EQ(metadata->contentDisposition, "inline; filename=\"due-diligence-certificate.pdf\"");
    EXPECT_EQ(opened(await(service.getDownloadUrl(path))), "%PDF-1.7 second");

    EXPECT_THROW(await(service.getDownloadUrl("stores/S/due_diligence/never-stored/certificate.pdf")), Error);
    EXPECT_THROW(service.path("C/../D"), Error);
    EXPECT_THROW(service.path(""), Error);
}

TEST_P(CertificateStorage, AStoredPathOpensOnlyUnderThisStoresFolder)
{
    service = DueDiligenceStorageService(files, "S");
    // Both objects exist, so a refusal below can't be put down to a missing object. The folder
    // due_diligence_old also begins with the text stores/S/due_diligence, so a prefix comparison
    // without the closing slash would let it through.
    await(files->upload("stores/other/due_diligence/C/certificate.pdf", "%PDF other", "application/pdf"));
    await(files->upload("stores/S/due_diligence_old/C/certificate.pdf", "%PDF old", "application/pdf"));
    // Taken after the two uploads, so only the getDownloadUrl calls below could raise it.
    const qsizetype requests = bucket ? bucket->received().size() : 0;
    for (const QString& planted : {QString("stores/other/due_diligence/C/certificate.pdf"),
             QString("stores/S/due_diligence_old/C/certificate.pdf"), QString("https://evil.example/certificate.pdf"),
             QString("file:///C:/Windows/System32/calc.exe"), QString("stores/S/due_diligence/../../other/due_diligence/C/certificate.pdf"),
             QString("/stores/S/due_diligence/C/certificate.pdf"), QString("stores/S/due_diligence/"),
             QString("stores/S/due_diligence/C\\..\\..\\x.pdf")}) {
        try {
            await(service.getDownloadUrl(planted));
            ADD_FAILURE() << planted.toStdString() << " was opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), DueDiligenceStorageService::kNotThisStoresCertificate) << planted.toStdString();
        }
    }
    // An unchanged count shows that the paths were refused before a request reached the bucket.
    if (bucket) {
        EXPECT_EQ(bucket->received().size(), requests);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CertificateStorage,
    ::testing::Values(test::StorageBackend::Local, test::StorageBackend::Cloud), test::storageBackendName);

class CertificateStore : public test::SignedInStore {};

TEST_F(CertificateStore, CertificatesGoUnderTheStoreOfTheSignedInAccount)
{
    const auto files = std::make_shared<platform::LocalFileStorage>(dir.filePath("files"));
    start({state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(fileStorageProvider, files)});
    signIn();
    EXPECT_EQ(await(resolveDueDiligenceStorageService(*container)).storeId(), kStoreId);

    await(FirestoreMembershipRepository(store).save(uid, {"account_store", StoreMembership::kAdmin, "owner@kestrel.example"}));
    // Resolved again once the membership is saved: the store id moves from kStoreId to
    // account_store, and the upload path with it.
    const DueDiligenceStorageService service = await(resolveDueDiligenceStorageService(*container));
    EXPECT_EQ(await(service.upload("C", "%PDF")), "stores/account_store/due_diligence/C/certificate.pdf");
    EXPECT_TRUE(await(files->metadata("stores/account_store/due_diligence/C/certificate.pdf")));
}

} // namespace
