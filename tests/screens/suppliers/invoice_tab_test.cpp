#include "screens/suppliers/invoice_tab.h"

#include "models/payables/invoice.h"
#include "providers/payables/invoices_provider.h"
#include "repositories/payables/invoice_storage_service.h"
#include "screens/purchasing/supplier_buying_fixture.h"
#include "screens/suppliers/section_card.h"
#include "screens/suppliers/service_invoice_upload.h"
#include "screens/suppliers/supplier_invoice_row.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::test;
using suppliers::InvoiceTab;

namespace {

struct InvoiceTabTest : SupplierBuyingFixture {
    // A stored invoice of the supplier id and name.
    Invoice putInvoice(const QString& supplierId, const QString& name, const QString& number, const QDate& day,
        double amount, InvoiceStatus status = InvoiceStatus::outstanding)
    {
        Invoice invoice = Invoice::create(
            {.invoiceDate = QDateTime(day, QTime(9, 0)), .supplierId = supplierId, .supplierName = name, .amount = amount,
                .invoiceNumber = number});
        invoice.status = status;
        await(store->set(collection("invoices") + "/" + invoice.id, invoice.toMap()));
        return invoice;
    }
    InvoiceTab* open(const QString& supplierId)
    {
        auto* tab = new InvoiceTab(*container, supplierId, &window);
        tab->resize(window.size());
        tab->show();
        return tab;
    }
};

TEST_F(InvoiceTabTest, AStockSupplierImportsAndListsOnlyTheInvoicesOfItsId)
{
    putInvoice("s1", "Speyside Traders", "SP-100", QDate(2025, 4, 2), 1234.5);
    putInvoice("s1", "Speyside Traders", "SP-101", QDate(2025, 5, 9), 96, InvoiceStatus::paid);
    putInvoice("s9", "Speyside Traders", "SP-102", QDate(2025, 5, 10), 10); // same name, another id
    InvoiceTab* tab = open("s1");
    ASSERT_TRUE(processUntil([&] { return tab->rows().size() == 2; }));
    EXPECT_EQ(tab->wayInCard()->title(), "Invoice Import");
    ASSERT_TRUE(tab->importButton());
    EXPECT_EQ(tab->uploadButton(), nullptr);
    EXPECT_EQ(tab->invoicesCard()->title(), "Invoices (2)");
    const suppliers::SupplierInvoiceRow* newest = tab->rows()[0];
    EXPECT_EQ(newest->dateText()->text(), "9 May 2025");
    EXPECT_EQ(newest->numberText()->text(), "Inv SP-101");
    EXPECT_EQ(newest->amountText()->text(), "£96.00");
    EXPECT_EQ(newest->pill()->text(), "Paid");
    EXPECT_EQ(tab->rows()[1]->amountText()->text(), "£1,234.50");
    EXPECT_EQ(tab->rows()[1]->pill()->text(), "Outstanding");
    EXPECT_EQ(tab->rows()[1]->pdfButton(), nullptr);

    tab->importButton()->click();
    EXPECT_EQ(frontPath(), "/suppliers/s1/invoice-import");

    // A new invoice of the supplier shows at once.
    putInvoice("s1", "Speyside Traders", "SP-103", QDate(2025, 6, 1), 20);
    EXPECT_TRUE(processUntil([&] { return tab->rows().size() == 3; }));
    EXPECT_EQ(tab->invoicesCard()->title(), "Invoices (3)");
}

TEST_F(InvoiceTabTest, AServiceSupplierAddsByPdfAndNamesItsExpenseType)
{
    InvoiceTab* tab = open("svc");
    EXPECT_EQ(tab->wayInCard()->title(), "Add invoice");
    EXPECT_EQ(tab->importButton(), nullptr);
    ASSERT_TRUE(tab->uploadButton());
    EXPECT_TRUE(tab->wayInText()->text().contains("its cost posts to Professional Services when the matching payment"));
    EXPECT_EQ(tab->invoicesCard()->title(), "Invoices (0)");
    ASSERT_TRUE(tab->emptyText());
    EXPECT_EQ(tab->emptyText()->text(), "No invoices recorded for this supplier.");

    // The expense type cleared: only the wording changes, the upload stays the same one.
    suppliers::ServiceInvoiceUploadButton* upload = tab->uploadButton();
    Supplier before;
    for (const Supplier& s : container->read(suppliersProvider))
        if (s.id == "svc")
            before = s;
    Supplier after = before;
    after.expenseType.reset();
    await(container->notifier(suppliersProvider).update(before, after));
    EXPECT_TRUE(tab->wayInText()->text().contains("its cost posts to the supplier's expense type when"));
    EXPECT_EQ(tab->uploadButton(), upload);
}

TEST_F(InvoiceTabTest, ASupplierGoneFromTheListShowsTheImportAndTheInvoicesOfItsId)
{
    putInvoice("deleted", "Old Supplier", "OS-1", QDate(2025, 1, 3), 12);
    InvoiceTab* tab = open("deleted");
    EXPECT_EQ(tab->wayInCard()->title(), "Invoice Import");
    EXPECT_TRUE(processUntil([&] { return tab->rows().size() == 1; }));
}

TEST_F(InvoiceTabTest, AStoredPdfOpensFromItsRow)
{
    const Invoice invoice = putInvoice("s1", "Speyside Traders", "SP-200", QDate(2025, 4, 2), 50);
    const QString pathOf = InvoiceStorageService::pathFor(kStoreId, invoice.id);
    await(files->upload(pathOf, "%PDF-1.4", "application/pdf"));
    Invoice withPdf = invoice.copyWith({.pdfStoragePath = pathOf});
    await(store->set(collection("invoices") + "/" + invoice.id, withPdf.toMap()));
    InvoiceTab* tab = open("s1");
    ASSERT_TRUE(processUntil([&] { return tab->rows().size() == 1 && tab->rows()[0]->pdfButton(); }));
    const qsizetype opened = launcher->urls.size();
    await(tab->rows()[0]->openPdf());
    ASSERT_EQ(launcher->urls.size(), opened + 1);
    EXPECT_TRUE(launcher->urls.back().toString().contains(invoice.id));
}

} // namespace
