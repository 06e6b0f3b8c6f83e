/*
 * Checks that the invoice storage service keeps one PDF per invoice at a path built from the store
 * id and the invoice id, and that it refuses to open or delete anything else. Each test runs once
 * per backend, on the file storage the fixture's base supplies as `files`; the tests treat a null
 * `bucket` as the embedded backend. The service is always made for one store, while the paths
 * handed to it may name another, and files are also written or read directly to see past the
 * service.
 */
#include "repositories/payables/invoice_storage_service.h"

#include "platform/error.h"
#include "support/cloud/file_storage_backends.h"
#include "support/wait.h"

using namespace ravelin;
using ravelin::test::await;

namespace {

class InvoicePdfStorage : public test::FileStorageBackends {};

TEST_P(InvoicePdfStorage, OnePdfPerInvoiceFiledUnderTheStore)
{
    const InvoiceStorageService service(files, "acme_shop");
    const QString path = "stores/acme_shop/invoices/i1/invoice.pdf";
    EXPECT_EQ(InvoiceStorageService::pathFor("acme_shop", "i1"), path);
    // The path depends on the two ids alone, so the second upload lands on the first and replaces
    // it. The direct download then has to give the second content.
    EXPECT_EQ(await(service.upload("i1", "%PDF-1.7 first")), path);
    EXPECT_EQ(await(service.upload("i1", "%PDF-1.7 second")), path);
    EXPECT_EQ(await(files->download(path, 1 << 20)), "%PDF-1.7 second");
    EXPECT_EQ(await(files->metadata(path))->contentType, "application/pdf");
    EXPECT_FALSE(await(service.getDownloadUrl(path)).isEmpty());

    // A PDF filed under an earlier store id is found and deleted where it is.
    const QString earlier = "stores/old_shop/invoices/i2/invoice.pdf";
    await(files->upload(earlier, "%PDF old", "application/pdf"));
    await(service.remove(earlier));
    EXPECT_FALSE(await(files->metadata(earlier)));
    // Deleting what is already gone is no error; opening it is.
    await(service.remove(earlier));
    EXPECT_ANY_THROW(await(service.getDownloadUrl(earlier)));
}

TEST_P(InvoicePdfStorage, APathFromASharedRecordReachesOnlyInvoicePdfs)
{
    const InvoiceStorageService service(files, "acme_shop");
    await(files->upload("stores/acme_shop/config/logo", "logo", "image/png"));
    // Counted before the loop so that the check after it can show that the refusals happened
    // before any request was sent.
    const qsizetype requests = bucket ? bucket->received().size() : 0;
    // Each path breaks the expected shape in one way: another folder, no file name, `..` in place
    // of an invoice id, a leading slash, one segment too many, and a full address.
    for (const QString& planted : {QString("stores/acme_shop/config/logo"), QString("stores/acme_shop/invoices/i1"),
             QString("stores/acme_shop/invoices/../config/invoice.pdf"), QString("/stores/acme_shop/invoices/i1/invoice.pdf"),
             QString("stores/acme_shop/invoices/i1/x/invoice.pdf"), QString("https://evil.example/invoice.pdf")}) {
        SCOPED_TRACE(planted.toStdString());
        try {
            await(service.remove(planted));
            // Reached only when the removal did not throw. It records a failure without ending the
            // test, so the remaining paths are still tried.
            ADD_FAILURE() << "deleted";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), InvoiceStorageService::kNotAnInvoicePdf);
        }
        EXPECT_THROW(await(service.getDownloadUrl(planted)), Error);
    }
    if (bucket) {
        EXPECT_EQ(bucket->received().size(), requests);
    }
    EXPECT_TRUE(await(files->metadata("stores/acme_shop/config/logo")));
    // An id becomes one segment of the path, so an id with a slash, an empty one or `..` would
    // change which folder the path points to.
    for (const QString& id : {QString("a/b"), QString(""), QString("..")})
        EXPECT_THROW(InvoiceStorageService::pathFor("acme_shop", id), Error) << id.toStdString();
    // The store id in the path may be any earlier one; only the invoice id has to match, so i2's
    // PDF is not taken for i1's.
    EXPECT_TRUE(InvoiceStorageService::isPdfPathOf("stores/old/invoices/i1/invoice.pdf", "i1"));
    EXPECT_FALSE(InvoiceStorageService::isPdfPathOf("stores/old/invoices/i2/invoice.pdf", "i1"));
}

TEST_P(InvoicePdfStorage, AnExpiredSignInIsToldApartFromOtherFailures)
{
    const InvoiceStorageService service(files, "acme_shop");
    EXPECT_FALSE(isStorageAuthError(std::make_exception_ptr(Error("The disk is full."))));
    if (!bucket)
        GTEST_SKIP() << "the embedded storage has no sign-in to refuse";
    // From here the cloud backend accepts a different token from the one the service signs in
    // with, so both calls below are refused.
    acceptedToken = "another-token";
    // Holding the exception in a pointer keeps it alive after the catch block, where it can be
    // classified.
    std::exception_ptr failure;
    try {
        await(service.upload("i1", "%PDF"));
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_TRUE(isStorageAuthError(failure));
    try {
        await(service.remove("stores/acme_shop/invoices/i1/invoice.pdf"));
        ADD_FAILURE() << "a refused deletion passed";
    } catch (...) {
        EXPECT_TRUE(isStorageAuthError(std::current_exception()));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, InvoicePdfStorage,
    ::testing::Values(test::StorageBackend::Local, test::StorageBackend::Cloud), test::storageBackendName);

} // namespace
