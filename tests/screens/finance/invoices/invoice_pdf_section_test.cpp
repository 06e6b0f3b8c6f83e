/*
 * Runs the invoice sheet's PDF button against a fake bucket: upload, open and remove, then a
 * refused token, then web addresses recorded in place of a stored file. Two pieces of state steer
 * the tests. The bucket compares each token it is given with acceptedToken, so changing that
 * string turns the device's sign-in stale without signing out, and launcher collects the addresses
 * that were opened. The invoice's pdfStoragePath links the steps, because the sheet offers View
 * PDF only after the new value has come back to it from the store.
 */
#include "screens/finance/invoices/invoice_pdf_button.h"

#include "fakes/fake_storage.h"
#include "screens/auth/auth_test_helpers.h"
#include "screens/finance/invoices/invoice_detail_screen.h"
#include "screens/finance/invoices/invoice_sheet_fixture.h"
#include "support/cloud/cloud_test_support.h"

#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::test;
using payables::FinanceInvoiceDetailScreen;
using payables::InvoicePdfButton;

namespace {

// The invoice sheet's PDF over a fake cloud bucket that takes the account's token
// while it is the accepted one.
class InvoicePdfSectionTest : public InvoiceSheetFixture {
protected:
    void SetUp() override
    {
        // The base set-up makes the store that startDevice() builds on, and the bucket has to
        // exist before its storage can be handed over as an override.
        InvoiceSheetFixture::SetUp();
        bucket = std::make_unique<fakes::FakeStorage>("demo-ravelin.appspot.com");
        // Captures this rather than a copy of the string, so a test can change acceptedToken after
        // the device has started.
        bucket->setTokenCheck([this](const QString& token) { return token == acceptedToken; });
        startDevice({state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(
            fileStorageProvider, cloudStorageOn(*bucket, "id-token-1"))});
    }
    FinanceInvoiceDetailScreen* sheetFor(const QString& id)
    {
        auto* sheet = new FinanceInvoiceDetailScreen(*container, listedInvoice(id), InvoiceType::supplierInvoice, &window);
        sheet->show();
        return sheet;
    }
    // Looks the button up afresh on each call and gives null while the sheet has none, which is
    // why the waits test the pointer first.
    static InvoicePdfButton* pdfButton(QWidget* sheet) { return sheet->findChild<InvoicePdfButton*>(); }
    void setPath(const QString& id, const QString& path)
    {
        await(store->update(collection("invoices/") + id, {{"pdfStoragePath", path}}));
        // Waits for the device's own list, not just the write. The invoice must already be listed,
        // since the result is dereferenced.
        ASSERT_TRUE(processUntil([&] { return listedInvoice(id)->pdfStoragePath == path; }));
    }

    QString acceptedToken = QStringLiteral("id-token-1");
    std::unique_ptr<fakes::FakeStorage> bucket;
};

} // namespace

TEST_F(InvoicePdfSectionTest, APdfIsUploadedOpenedAndRemoved)
{
    putInvoice("i1", 10);
    FinanceInvoiceDetailScreen* sheet = sheetFor("i1");
    ASSERT_TRUE(processUntil([&] { return pdfButton(sheet) != nullptr; }));
    EXPECT_EQ(pdfButton(sheet)->button()->text(), "Upload PDF");
    await(pdfButton(sheet)->upload("%PDF-1.7 invoice"));
    const QString path = "stores/" + kStoreId + "/invoices/i1/invoice.pdf";
    EXPECT_EQ(bucket->object(path)->bytes, "%PDF-1.7 invoice");
    // The label changes only once the recorded path has travelled back to the sheet, so it is
    // polled.
    ASSERT_TRUE(processUntil([&] { return pdfButton(sheet) && pdfButton(sheet)->button()->text() == "View PDF"; }));
    EXPECT_EQ(document("invoices/i1").value("pdfStoragePath").toString(), path);

    await(pdfButton(sheet)->open());
    ASSERT_EQ(launcher->urls.size(), 1);
    EXPECT_TRUE(launcher->urls.first().toString().startsWith(bucket->baseUrl().toString()));

    sheet->findChild<QToolButton*>("removePdf")->click();
    auto* ask = window.findChild<QMessageBox*>("confirmAction");
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->text(), "The uploaded PDF will be permanently deleted.");
    button(ask, "Remove")->click();
    // Removal has two effects, the object gone from the bucket and the field gone from the
    // invoice, and the wait ends only when both hold.
    EXPECT_TRUE(processUntil([&] { return !bucket->object(path) && !document("invoices/i1").contains("pdfStoragePath"); }));
}

TEST_F(InvoicePdfSectionTest, ARefusedSignInSaysToSignInAgain)
{
    putInvoice("i1", 10);
    FinanceInvoiceDetailScreen* sheet = sheetFor("i1");
    ASSERT_TRUE(processUntil([&] { return pdfButton(sheet) != nullptr; }));
    // The device still presents id-token-1, which no longer equals the accepted token.
    acceptedToken = "another";
    await(pdfButton(sheet)->upload("%PDF-1.7"));
    EXPECT_EQ(transientMessages(&window).last(), InvoicePdfButton::kSaveExpired);
    EXPECT_EQ(InvoicePdfButton::kSaveExpired,
        "Your sign-in has expired \u2014 please sign out and sign in again to save PDFs.");

    // The refused upload recorded nothing, so the path is written by hand to bring up View PDF
    // with no object behind it.
    setPath("i1", "stores/" + kStoreId + "/invoices/i1/invoice.pdf");
    ASSERT_TRUE(processUntil([&] { return pdfButton(sheet) && pdfButton(sheet)->button()->text() == "View PDF"; }));
    await(pdfButton(sheet)->open());
    EXPECT_EQ(transientMessages(&window).last(),
        "Your sign-in has expired \u2014 please sign out and sign in again to open PDFs.");
    EXPECT_TRUE(launcher->urls.isEmpty());

    // Any other failure names itself.
    acceptedToken = "id-token-1";
    // The token is good again but nothing was ever stored at that path, so opening fails for a
    // reason other than sign-in.
    await(pdfButton(sheet)->open());
    EXPECT_TRUE(transientMessages(&window).last().startsWith("Could not open PDF: "));
}

TEST_F(InvoicePdfSectionTest, AWebAddressRecordedOnTheInvoiceOpensOnlyAsAnHttpAddressWithAHost)
{
    // The refused ones each miss one condition: http:/no-host.pdf has the scheme but no host,
    // httpx merely begins with http, and the last has an http scheme followed by no host.
    const QList<std::pair<QString, bool>> cases{{"https://files.example.com/a.pdf", true}, {"http://files.example.com/a.pdf", true},
        {"http:/no-host.pdf", false}, {"httpx://files.example.com/a.pdf", false}, {"http:javascript:alert(1)", false}};
    int n = 0;
    for (const auto& [address, opens] : cases) {
        SCOPED_TRACE(address.toStdString());
        const QString id = QString("w%1").arg(++n);
        putInvoice(id, 10);
        setPath(id, address);
        // Built directly with the address, without a sheet. It leaves the window's children when
        // the loop body ends.
        InvoicePdfButton pdf(*container, id, address, &window);
        // The launcher keeps addresses between rounds, so it is emptied for the count to be 0 or
        // 1.
        launcher->urls.clear();
        await(pdf.open());
        EXPECT_EQ(launcher->urls.size(), opens ? 1 : 0);
        if (opens)
            EXPECT_EQ(launcher->urls.first().toString(), address);
        else
            EXPECT_TRUE(transientMessages(&window).last().startsWith("Could not open PDF: "));
    }
}
