/*
 * Checks the import of historic invoices from a CSV file, from loading through the supplier and
 * preview steps to the stored documents. previewOf takes a screen through the steps in order, 1
 * for the loaded file, 2 for suppliers and 3 for the preview, and the tests that import start from
 * there. Suppliers and bank lines have to be put before that, since names are resolved and
 * payments matched on the way. A successful import asks for the screen to be closed, while a
 * failed one stays on the preview for another try.
 */
#include "screens/finance/invoices/invoice_sheet_fixture.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/suppliers/supplier.h"
#include "providers/payables/bank_providers.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/finance/invoices/invoice_import_screen.h"
#include "widgets/busy_button.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;
using payables::FinanceInvoiceImportScreen;

namespace {

class HistoricImportScreenTest : public test::InvoiceSheetFixture {
protected:
    void SetUp() override
    {
        InvoiceSheetFixture::SetUp();
        startDevice();
    }
    // Returns once the provider lists the supplier, so that a screen opened next can resolve the
    // name.
    Supplier putSupplier(const QString& id, const QString& name)
    {
        Supplier supplier = Supplier::create(name);
        supplier.id = id;
        await(store->set(collection("suppliers/") + id, supplier.toMap()));
        EXPECT_TRUE(processUntil([&] { return supplierNamed(name).has_value(); }));
        return supplier;
    }
    std::optional<Supplier> supplierNamed(const QString& name)
    {
        for (const Supplier& supplier : container->read(suppliersProvider)) {
            if (supplier.name == name)
                return supplier;
        }
        return std::nullopt;
    }
    // All lines are stored first and then brought into the provider with one reload, so call this
    // before the preview is built.
    void putBankLines(const QList<BankLedgerEntry>& lines)
    {
        for (const BankLedgerEntry& line : lines)
            await(store->set(collection("bank_ledger/") + line.id, line.toMap()));
        await(container->notifier(bankLedgerProvider).reload());
    }
    // Opens the screen on the file and takes it to the preview, accepting every
    // suggested supplier.
    std::unique_ptr<FinanceInvoiceImportScreen> previewOf(const QByteArray& csv)
    {
        auto screen = std::make_unique<FinanceInvoiceImportScreen>(*container, &window);
        screen->show();
        screen->loadFile(csv);
        // EXPECT is used here because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_EQ(screen->step(), 1) << screen->uploadError()->text().toStdString();
        EXPECT_TRUE(screen->toSuppliersButton()->isEnabled());
        await(screen->parseAndGoToSuppliers());
        EXPECT_EQ(screen->step(), 2);
        for (const QString& name : screen->csvSupplierNames()) {
            // Names that match a supplier outright are already resolved and are skipped. Only a
            // suggestion has to be picked, and picking it stores the file's spelling as an alias
            // of that supplier.
            if (!screen->resolvedSupplier(name) && screen->suggestedSupplier(name))
                await(screen->pickSupplier(name, *screen->suggestedSupplier(name)));
        }
        // A name with neither a match nor a suggestion fails here, with the name in the output,
        // before the preview button is tried.
        for (const QString& name : screen->csvSupplierNames())
            EXPECT_TRUE(screen->resolvedSupplier(name)) << name.toStdString() << " of " << container->read(suppliersProvider).size();
        EXPECT_TRUE(screen->toPreviewButton()->isEnabled());
        screen->toPreviewButton()->click();
        EXPECT_EQ(screen->step(), 3);
        return screen;
    }
    // Visibility is not checked, so a message counts even if its label is hidden by the time this
    // runs.
    QStringList transientTexts()
    {
        QStringList texts;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text().startsWith("Imported") || label->text().startsWith("Import failed"))
                texts.append(label->text());
        }
        return texts;
    }
    QList<QVariantMap> storedInvoices()
    {
        QList<QVariantMap> found;
        for (const auto& document : await(store->get(platform::Query(collection("invoices")))).documents)
            found.append(document.data);
        return found;
    }
    // Payments are a collection under their invoice, so they have to be fetched for one invoice at
    // a time.
    QList<QVariantMap> storedPayments(const QString& invoiceId)
    {
        QList<QVariantMap> found;
        for (const auto& document : await(store->get(platform::Query(collection("invoices/" + invoiceId + "/payments")))).documents)
            found.append(document.data);
        return found;
    }
    // Takes the amount as a positive figure and stores it as money going out: 120.01 becomes
    // -120.01.
    static BankLedgerEntry paidOut(const QString& id, double amount, QDate day)
    {
        BankLedgerEntry line{id, QDateTime(day, QTime(0, 0)), "BACS " + id, -amount, std::nullopt, "st1"};
        line.importedAt = line.date;
        return line;
    }
};

TEST_F(HistoricImportScreenTest, ImportsPaidAndOutstandingRowsWithTheirBankMatches)
{
    putSupplier("s-acme", "Acme Spirits");
    putSupplier("s-bramble", "Bramble");
    // b1 is a penny more than the 120.00 of A-1 and three days after its payment date, and still
    // matches. b2, 55 in January, fits no row.
    putBankLines({paidOut("b1", 120.01, QDate(2025, 3, 13)), paidOut("b2", 55, QDate(2025, 1, 1))});
    // Dates are day first, as 30/04/2025 shows. ACME SPIRITS resolves in spite of its capitals,
    // while Bramble Co is only suggested as Bramble and has to be picked.
    const QByteArray csv = "Supplier,Invoice No,Date,Due,Amount,Paid,Paid On,Notes\n"
                           "ACME SPIRITS,A-1,01/03/2025,,120.00,Yes,10/03/2025,<i>first</i>\n"
                           "Bramble Co,,02/03/2025,30/04/2025,80.00,Yes,,\n"
                           "Acme Spirits,A-2,03/03/2025,31/03/2025,40.00,No,,\n";
    const auto screen = previewOf(csv);
    EXPECT_EQ(screen->title(), "Preview & Import");

    // The suggestion taken is remembered for the supplier.
    EXPECT_TRUE(processUntil([&] {
        const auto bramble = supplierNamed("Bramble");
        return bramble && bramble->csvNameAliases == QStringList{"Bramble Co"};
    }));
    // The mapping is kept by field, with the column heading as the value, and it is already stored
    // when the preview is reached.
    const QVariantMap mapping = document("config/bank_account").value("invoiceCsvMapping").toMap();
    EXPECT_EQ(mapping.value("supplier").toString(), "Supplier");
    EXPECT_EQ(mapping.value("paymentDate").toString(), "Paid On");

    EXPECT_EQ(screen->countLabel(0)->text(), "3 invoices");
    // The Bramble row is paid but has no payment date and no bank line, so only A-1 of the two
    // paid rows has a match.
    EXPECT_EQ(screen->countLabel(1)->text(), "2 paid (1 with bank match)");
    EXPECT_EQ(screen->countLabel(2)->text(), "1 outstanding");
    ASSERT_TRUE(screen->rows()[0].bankMatch);
    EXPECT_EQ(screen->rows()[0].bankMatch->id, "b1");

    QSignalSpy closed(screen.get(), &FinanceInvoiceImportScreen::closeRequested);
    await(screen->import());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_TRUE(transientTexts().contains(
        "Imported 3 invoices — 1 bank-confirmed, 1 paid without bank confirmation, 1 outstanding"));

    const QList<QVariantMap> invoices = storedInvoices();
    ASSERT_EQ(invoices.size(), 3);
    // The query asks for no order, so each invoice is told apart by its number. Bramble's has none
    // and falls to the else branch.
    for (const QVariantMap& invoice : invoices) {
        const QString id = invoice.value("id").toString();
        const QList<QVariantMap> payments = storedPayments(id);
        if (invoice.value("invoiceNumber").toString() == "A-2") {
            EXPECT_EQ(invoice.value("status").toString(), "outstanding");
            EXPECT_TRUE(invoice.contains("dueDate"));
            EXPECT_TRUE(payments.isEmpty());
            continue;
        }
        EXPECT_EQ(invoice.value("status").toString(), "paid");
        ASSERT_EQ(payments.size(), 1);
        EXPECT_EQ(payments[0].value("method").toString(), "bacs");
        if (invoice.value("invoiceNumber").toString() == "A-1") {
            EXPECT_EQ(invoice.value("supplierName").toString(), "Acme Spirits");
            // Markup in the notes is stored as it stands in the file.
            EXPECT_EQ(invoice.value("notes").toString(), "<i>first</i>");
            EXPECT_TRUE(invoice.value("bankLinked").toBool());
            EXPECT_EQ(payments[0].value("bankTransactionId").toString(), "b1");
            // The link runs both ways: the payment names the bank line, and the line names the
            // invoice.
            EXPECT_EQ(document("bank_ledger/b1").value("matchedInvoiceId").toString(), id);
        } else {
            EXPECT_EQ(invoice.value("supplierId").toString(), "s-bramble");
            EXPECT_FALSE(payments[0].contains("bankTransactionId"));
        }
    }
}

TEST_F(HistoricImportScreenTest, DuplicatesAreSkippedAndNothingTickedImportsNothing)
{
    putSupplier("s-acme", "Acme");
    putBankLines({paidOut("b1", 10, QDate(2025, 3, 10)), paidOut("b2", 20, QDate(2025, 3, 10))});
    // There is no Paid column here: a date under Paid On is enough to make a row paid. The second
    // row repeats the first invoice, since capitals and the trailing space in the number are
    // ignored and a different amount does not set it apart.
    const auto screen = previewOf("Supplier,No,Date,Amount,Paid On\n"
                                  "Acme,X-1,01/03/2025,10.00,10/03/2025\n"
                                  "acme,x-1 ,01/03/2025,20.00,10/03/2025\n");
    // The repeated row still counts in the preview and has its own bank match; it is dropped at
    // import.
    EXPECT_EQ(screen->countLabel(1)->text(), "2 paid (2 with bank match)");
    await(screen->import());
    EXPECT_TRUE(transientTexts().contains("Imported 1 invoice (1 paid, 0 outstanding) · 1 duplicate skipped"))
        << transientTexts().join("|").toStdString();
    EXPECT_EQ(storedInvoices().size(), 1);

    const auto again = previewOf("Supplier,No,Date,Amount\nAcme,Y-1,01/03/2025,10.00\nAcme,Y-2,01/03/2025,10.00\n");
    again->setIncluded(0, false);
    again->setIncluded(1, false);
    EXPECT_EQ(again->importButton()->text(), "Import 0 invoices");
    EXPECT_FALSE(again->importButton()->isEnabled());
}

TEST_F(HistoricImportScreenTest, AFailedBatchKeepsThePreviewAndTheRetryStoresEachInvoiceOnce)
{
    putSupplier("s-acme", "Acme");
    QByteArray csv = "Supplier,Date,Amount,Paid\n";
    // 260 paid invoices without numbers: 520 writes, two batches.
    for (int i = 0; i < 260; ++i)
        csv += "Acme,01/03/2025," + QByteArray::number(10 + i) + ".00,yes\n";
    const auto screen = previewOf(csv);
    // The 1 lets the first match through, so the refusal comes later and the import can fail with
    // part of it already written.
    refusing->refuse("invoices/", 1);
    QSignalSpy closed(screen.get(), &FinanceInvoiceImportScreen::closeRequested);
    await(screen->import());
    EXPECT_EQ(closed.size(), 0);
    EXPECT_EQ(screen->step(), 3);
    EXPECT_EQ(screen->rows().size(), 260);
    EXPECT_TRUE(transientTexts().contains("Import failed: " + test::RefusingStore::kRefused));
    EXPECT_FALSE(screen->importing());
    EXPECT_TRUE(screen->importButton()->isEnabled());
    EXPECT_LT(storedInvoices().size(), 260);

    refusing->clearRules();
    // The same screen imports the same rows again. An invoice that landed the first time must not
    // be stored under a second id, or the count would rise above 260.
    await(screen->import());
    EXPECT_EQ(closed.size(), 1);
    const QList<QVariantMap> invoices = storedInvoices();
    EXPECT_EQ(invoices.size(), 260);
    for (const QVariantMap& invoice : invoices)
        EXPECT_EQ(storedPayments(invoice.value("id").toString()).size(), 1);
}

} // namespace

namespace {

TEST_F(HistoricImportScreenTest, ALineWhoseAmountIsNoAmountIsNamedOnTheSupplierStepAndLeftOut)
{
    putSupplier("s-acme", "Acme Spirits");
    // The amounts are quoted, or their commas would split the column. 12,50 has two digits after
    // the comma and is refused, while 1,250.00 has a group of three and becomes 125000 pence. The
    // heading is row 1, so the refused line is Row 2.
    const QByteArray csv = "Supplier,Date,Amount\n"
                           "Acme Spirits,01/03/2025,\"12,50\"\n"
                           "Acme Spirits,02/03/2025,\"1,250.00\"\n";
    // The steps are taken by hand and end at the supplier step, where the note is shown; previewOf
    // would go on to the preview.
    FinanceInvoiceImportScreen screen(*container, &window);
    screen.show();
    screen.loadFile(csv);
    await(screen.parseAndGoToSuppliers());
    ASSERT_EQ(screen.step(), 2);
    EXPECT_TRUE(screen.refusedRowsNote()->isVisibleTo(&screen));
    EXPECT_EQ(screen.refusedRowsNote()->text(),
        "1 line of the file left out — correct the file and load it again to import it:\n"
        "Row 2: \"12,50\" is not an amount: a comma may only separate thousands, in groups of three before the point "
        "(1,250.00).");
    ASSERT_EQ(screen.rows().size(), 1);
    EXPECT_EQ(screen.rows()[0].amountPence, 125000) << "never £1,250.00 for 12,50";
}

} // namespace
