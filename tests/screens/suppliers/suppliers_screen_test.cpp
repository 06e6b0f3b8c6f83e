/*
 * Drives the suppliers screen through its own widgets and checks both what it shows and what
 * reaches the embedded store. A test lays down its suppliers with open(), which imports them
 * through the notifier and only then builds the screen on the fixture's container. Later changes
 * are written straight to the store with put(), and the screen picks them up in its own time, so
 * the tests poll with processUntil() before they assert. Import, duplicate removal and delete stop
 * at a dialog, which the test finds among the screen's children and answers while the operation is
 * still pending. The store is wrapped in a RefusingStore, so that a test can make the write to one
 * path fail.
 */
#include "screens/suppliers/suppliers_screen.h"

#include "models/payables/invoice.h"
#include "platform/crash_log.h"
#include "providers/background_failures.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/store_fixture.h"
#include "providers/suppliers/suppliers_provider.h"
#include "registry/application_areas.h"
#include "screens/suppliers/import_preview_dialog.h"
#include "screens/suppliers/letter_filter_strip.h"
#include "screens/suppliers/supplier_card_model.h"
#include "support/refusing_store.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;
using suppliers::SuppliersScreen;

namespace {

// The id comes from Supplier::create(), so a test that later needs the stored document keeps the
// returned value and builds the path from its id.
Supplier listedSupplier(const QString& name, QStringList brands = {}, bool service = false)
{
    Supplier s = Supplier::create(name);
    s.brands = std::move(brands);
    s.isService = service;
    return s;
}

// The suppliers screen of a signed-in device on the embedded store.
struct SuppliersScreenTest : test::StoreFixture {
    void SetUp() override
    {
        platform::CrashLog::init();
        areas = applicationAreas();
        // The wrapper has to take the place of store before configure() and start() run, so that
        // what they set up works on the refusing store. The refused delete depends on the app's
        // own writes passing through it.
        refusing = std::make_shared<test::RefusingStore>(store);
        store = refusing;
        configure();
        start();
        signIn();
        await(suppliers().listed());
    }
    // The screen was built on *container, so it goes here, before the fixture's members are
    // destroyed. If a test ends before open(), the pointer is still null and the delete does
    // nothing.
    void TearDown() override { delete screen; }

    SuppliersNotifier& suppliers() { return container->notifier(suppliersProvider); }
    void open(const QList<Supplier>& stored)
    {
        // The import is awaited before the screen is constructed, so the suppliers are already in
        // the list when the screen first reads it. An empty list skips the import altogether,
        // which leaves the store without suppliers for the empty page.
        if (!stored.isEmpty())
            await(suppliers().importAll(stored, {}));
        screen = new SuppliersScreen(*container);
        // A fixed size keeps the layout predictable: the clicks need laid-out rectangles, and the
        // scrolling test needs thirty cards to overflow the height.
        screen->resize(900, 700);
        screen->show();
    }
    // Returns the full path inside the fixture's directory. The QFile closes as it goes out of
    // scope, which flushes the bytes, so the file is complete before a caller passes it to
    // importFile().
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Takes the order from the screen and the names from the provider, so comparing the result
    // checks sorting and filtering together. An id the provider no longer holds adds no name.
    QStringList shownNames()
    {
        QStringList names;
        for (const QString& id : screen->shownIds()) {
            for (const Supplier& s : container->read(suppliersProvider))
                if (s.id == id)
                    names << s.name;
        }
        return names;
    }
    QDialog* shownDialog(const QString& name)
    {
        QDialog* found = nullptr;
        // A timeout is not reported here. The result is then null, or a dialog that never became
        // visible, so callers assert the pointer before they use it.
        processUntil([&] {
            found = screen->findChild<QDialog*>(name);
            return found && found->isVisible();
        });
        return found;
    }
    QString lastMessage()
    {
        QString text;
        // The search starts at the window because the message label need not lie inside the
        // screen. With several matching labels the last one found wins, and with none the text is
        // empty.
        for (QLabel* label : screen->window()->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String("transientMessage"))
                text = label->text();
        return text;
    }

    // Waits for the write only, not for the screen to react to it. Anything expected on a card
    // afterwards has to be polled for.
    void put(const QString& relative, const QVariantMap& fields) { await(store->set(path(relative), fields)); }
    std::optional<suppliers::SupplierCardView> card(const QString& id) { return screen->cardOf(id); }
    // The rectangles from deleteButtonRect() and invoiceRowRect() are used as viewport
    // coordinates, so the click goes to the list's viewport and not to the list itself.
    void click(const QPoint& at) { QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, at); }
    QMessageBox* askedToDelete()
    {
        QMessageBox* box = nullptr;
        // The question is looked up again on each pass, because it may not exist yet when the
        // click returns.
        processUntil([&] {
            box = screen->findChild<QMessageBox*>(QStringLiteral("confirmDelete"));
            return box && box->isVisible();
        });
        return box;
    }
    static void press(QMessageBox* box, const QString& label)
    {
        // Buttons are matched by their exact text. A label that no button carries presses nothing,
        // and the box must not be null.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == label)
                button->click();
    }
    // Asks the store and not the provider. A card leaves the list before its delete has landed, so
    // only this tells whether the document is really gone.
    bool stored(const QString& relative) { return await(store->get(path(relative))).exists; }

    std::shared_ptr<test::RefusingStore> refusing;
    SuppliersScreen* screen = nullptr;
};

// Only the day varies, so a higher day gives both a later invoice date and a later due date: day 2
// is dated 2 February and due 2 March.
Invoice unpaid(const Supplier& supplier, const QString& id, int day, double amount)
{
    Invoice invoice = Invoice::create({.invoiceDate = QDateTime(QDate(2025, 2, day), QTime(9, 0)),
        .supplierId = supplier.id,
        .supplierName = supplier.name,
        .amount = amount,
        .dueDate = QDateTime(QDate(2025, 3, day), QTime(0, 0)),
        .invoiceNumber = id.toUpper()});
    // Replaces the id that create() gave, so that the invoice agrees with the path it is stored
    // under. The same arguments therefore describe the same document again, which the paid
    // invoices rely on.
    invoice.id = id;
    return invoice;
}

// One file covers each outcome. The Acme row matches the stored name despite its case and leading
// space, the two Beta rows become one supplier, Gamma is new, and the row without a name is
// skipped. That makes 2 new, 1 updated and 1 skipped, and the button counts 2 + 1 = 3 suppliers.
TEST_F(SuppliersScreenTest, ImportingAListPreviewsItThenAddsAndUpdates)
{
    Supplier acme = listedSupplier(QStringLiteral("ACME WINES"));
    acme.baContact = SupplierContact{QStringLiteral("Ann"), QStringLiteral("0100"), QStringLiteral("ann@acme.test")};
    open({acme});
    // Cells are matched to the header by position. Five commas after the Acme name put 0200 under
    // "BA phone", eight put Beta Gin under "Brands", and seven put "5 case min" under "Min".
    const QString path = writeFile(QStringLiteral("list.csv"),
        "Name,,,BA,BA email,BA phone,Orders,Min,Brands,Notes,Web\n"
        " acme wines,,,,,0200\n"
        "Beta,,,,,,,,Beta Gin\n"
        "Beta,,,,,,,5 case min\n"
        "Gamma,,,,,,https://gamma.test\n"
        ",,,,,,,,\n");
    // The import stays pending until the preview is answered, so it is kept here and awaited only
    // after the click. Awaiting it at once would wait for a dialog nobody closes.
    auto importing = screen->importFile(path);
    QDialog* preview = shownDialog(QStringLiteral("importSuppliersPreview"));
    ASSERT_TRUE(preview);
    EXPECT_TRUE(screen->isImporting());
    EXPECT_EQ(qobject_cast<suppliers::ImportPreviewDialog*>(preview)->countTexts(),
        (QStringList{"2 new", "1 updated", "1 skipped"}));
    QPushButton* confirm = preview->findChild<QPushButton*>(QStringLiteral("confirmImport"));
    EXPECT_EQ(confirm->text(), "Import 3 suppliers");
    confirm->click();
    await(std::move(importing));
    EXPECT_FALSE(screen->isImporting());
    EXPECT_EQ(lastMessage(), "2 added, 1 updated");
    EXPECT_EQ(shownNames(), (QStringList{"ACME WINES", "Beta", "Gamma"}));
    // The update keeps the stored id and spelling. Empty cells do not erase anything: the
    // contact's name and email survive, and only the phone goes from 0100 to 0200.
    const Supplier updated = container->read(suppliersProvider).value(0);
    EXPECT_EQ(updated.id, acme.id);
    EXPECT_EQ(updated.baContact,
        (SupplierContact{QStringLiteral("Ann"), QStringLiteral("0200"), QStringLiteral("ann@acme.test")}));
    // The minimum stood only in the second Beta row, so this shows that repeated names are merged
    // and "5 case min" is read as 5.
    EXPECT_EQ(container->read(suppliersProvider).value(1).moq, 5);
}

TEST_F(SuppliersScreenTest, FilesWithNothingToImportOrTooLargeSaySoAndCancelWritesNothing)
{
    open({listedSupplier(QStringLiteral("Acme"))});
    await(screen->importFile(writeFile(QStringLiteral("header.csv"), "Name,Type\n")));
    EXPECT_EQ(lastMessage(), "No supplier rows found in the file");
    // The file is 5,242,881 bytes, one more than 5 MB counted in units of 1024, so it is the
    // smallest file that must be turned down.
    await(screen->importFile(writeFile(QStringLiteral("big.csv"), QByteArray(5 * 1024 * 1024 + 1, 'a'))));
    EXPECT_EQ(lastMessage(), "Import failed: The supplier list is larger than 5 MB.");
    // The quote before Beta is never closed, so the quoted cell runs to the end of the file.
    await(screen->importFile(writeFile(QStringLiteral("open.csv"), "Name\n\"Beta\n")));
    EXPECT_TRUE(lastMessage().startsWith("Import failed: The CSV file has a quoted cell")) << lastMessage().toStdString();

    auto importing = screen->importFile(writeFile(QStringLiteral("one.csv"), "Name\nBeta\n"));
    QDialog* preview = shownDialog(QStringLiteral("importSuppliersPreview"));
    ASSERT_TRUE(preview);
    // Rejecting the preview must still finish the pending import, otherwise the await below would
    // not return and the screen would stay in its importing state.
    preview->reject();
    await(std::move(importing));
    EXPECT_FALSE(screen->isImporting());
    EXPECT_EQ(container->read(suppliersProvider).size(), 1);
}

TEST_F(SuppliersScreenTest, SearchMatchesNamesAndBrandsWithinTheKindAndLettersFollow)
{
    open({listedSupplier(QStringLiteral("Acme"), {QStringLiteral("Harbour Gin")}), listedSupplier(QStringLiteral("Beta")),
        listedSupplier(QStringLiteral("bravo")), listedSupplier(QStringLiteral("9 Lives")),
        listedSupplier(QStringLiteral("Accounts Co"), {}, true)});
    // The service supplier is left out because the screen starts on stock suppliers. Digits sort
    // before letters, and case is ignored, so "bravo" follows "Beta".
    EXPECT_EQ(shownNames(), (QStringList{"9 Lives", "Acme", "Beta", "bravo"}));
    EXPECT_FALSE(screen->letterChip(QLatin1Char('9'))); // only A to Z
    // No listed name starts with C, so the chip exists but cannot be chosen.
    EXPECT_FALSE(screen->letterChip(QLatin1Char('C'))->isEnabled());

    screen->letterChip(QLatin1Char('B'))->click();
    EXPECT_EQ(shownNames(), (QStringList{"Beta", "bravo"}));
    // A second click on the chosen letter lifts the filter, and all four stock suppliers are back.
    screen->letterChip(QLatin1Char('B'))->click();
    EXPECT_EQ(shownNames().size(), 4);

    // A brand matches; a letter no shown name starts with is cleared.
    screen->letterChip(QLatin1Char('B'))->click();
    // The query is trimmed and compared without regard to case, so it finds the brand "Harbour
    // Gin". The one match is Acme, which does not start with B, and the letter would otherwise
    // hide it.
    screen->searchField()->setText(QStringLiteral(" HARBOUR "));
    ASSERT_TRUE(processUntil([&] { return !screen->letter().has_value(); }));
    EXPECT_EQ(shownNames(), QStringList{"Acme"});
    screen->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(screen->emptyListText(), "No stock suppliers match \"zzz\"");
    screen->searchField()->clear();
    screen->serviceButton()->click();
    EXPECT_TRUE(screen->showsService());
    EXPECT_EQ(shownNames(), QStringList{"Accounts Co"});
}

TEST_F(SuppliersScreenTest, AnEmptyListOffersAddingAndAddAlwaysOpensANewTab)
{
    open({});
    EXPECT_TRUE(screen->showsNoSuppliersPage());
    TabManagerNotifier& tabs = container->notifier(tabManagerProvider);
    // The count is taken first because the test looks at how many tabs are added, not at how many
    // are open. Two clicks must give two tabs although both lead to the same path.
    const qsizetype before = tabs.state().tabs.size();
    screen->addButton()->click();
    screen->addButton()->click();
    EXPECT_EQ(tabs.state().tabs.size(), before + 2);
    EXPECT_EQ(tabs.state().activePath(), "/suppliers/new");

    auto dedupe = screen->removeDuplicates();
    QDialog* ask = nullptr;
    ASSERT_TRUE(processUntil([&] {
        // This question is not looked up by name, so whichever dialog is visible under the screen
        // is taken. No other may be open at this point.
        for (QDialog* d : screen->findChildren<QDialog*>())
            if (d->isVisible())
                ask = d;
        return ask != nullptr;
    }));
    for (QPushButton* button : ask->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Remove Duplicates"))
            button->click();
    await(std::move(dedupe));
    EXPECT_EQ(lastMessage(), "No duplicates found.");
}

TEST_F(SuppliersScreenTest, CardsFollowTheCatalogueTheInvoicesAndTheChecksAndKeepTheirPlace)
{
    Supplier acme = listedSupplier(QStringLiteral("Acme"));
    acme.vatNumber = QStringLiteral("GB123456789");
    acme.awrsUrn = QStringLiteral("XKAW00000123456");
    acme.companyRegNumber = QStringLiteral("01234567");
    QList<Supplier> stored{acme};
    // With Acme these make thirty cards, enough to scroll. The numbers are padded to two digits,
    // from "Supplier 00" to "Supplier 28", and all sort after Acme.
    for (int i = 0; i < 29; ++i)
        stored << listedSupplier(QStringLiteral("Supplier %1").arg(i, 2, 10, QLatin1Char('0')));
    SupplierProduct row = SupplierProduct::create(
        {.supplierId = acme.id, .priceListId = QStringLiteral("pl1"), .supplierName = QStringLiteral("Harbour Gin"), .price = 120});
    put(QStringLiteral("supplier_catalogue/") + row.id, row.toMap());
    row = SupplierProduct::create(
        {.supplierId = acme.id, .priceListId = QStringLiteral("pl1"), .supplierName = QStringLiteral("Old Gin"), .price = 90});
    // The archived row must not count: two rows are stored for Acme, yet its chip reads "1
    // product".
    row.archived = true;
    put(QStringLiteral("supplier_catalogue/") + row.id, row.toMap());
    open(stored);
    // Gives an empty list while there is no card for Acme, so it can be polled before the card
    // exists.
    const auto chipsOf = [&] {
        QStringList texts;
        if (const std::optional<suppliers::SupplierCardView> view = card(acme.id))
            for (const suppliers::CardChip& chip : view->chips)
                texts << chip.text;
        return texts;
    };
    ASSERT_TRUE(processUntil([&] { return chipsOf() == QStringList{"1 product"}; }));
    EXPECT_EQ(card(acme.id)->standing.compliance.value(0).text, "Never checked");

    // Scrolls away from Acme, the first card. The updates that follow change that card, and the
    // position must not jump when they arrive.
    screen->list()->verticalScrollBar()->setValue(screen->list()->verticalScrollBar()->maximum());
    const int scrolled = screen->list()->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    Invoice first = unpaid(acme, QStringLiteral("inv-1"), 1, 120.5);
    put(QStringLiteral("invoices/inv-1"), first.toMap());
    put(QStringLiteral("invoices/inv-2"), unpaid(acme, QStringLiteral("inv-2"), 2, 80).toMap());
    ASSERT_TRUE(processUntil([&] { return card(acme.id)->outstanding && card(acme.id)->outstanding->count == 2; }));
    // 120.50 + 80.00 = 200.50 pounds, held as 20,050 pence. The later dated invoice, inv-2, leads
    // the rows.
    EXPECT_EQ(card(acme.id)->outstanding->totalPence, 20'050);
    EXPECT_EQ(card(acme.id)->outstanding->rows.value(0).id, "inv-2");
    EXPECT_EQ(screen->list()->verticalScrollBar()->value(), scrolled);

    DueDiligenceCheck vat;
    vat.supplierId = acme.id;
    vat.supplierName = acme.name;
    vat.type = CheckType::vat;
    vat.outcome = CheckOutcome::notApproved;
    vat.checkedAt = QDateTime::currentDateTime().addDays(-1);
    // The id is made from the supplier, the type and the time of the check, so those fields have
    // to be set before it.
    vat.id = DueDiligenceCheck::idFor(acme.id, vat.type, vat.checkedAt);
    put(QStringLiteral("due_diligence_checks/") + vat.id, vat.toMap());
    ASSERT_TRUE(processUntil([&] { return card(acme.id)->standing.compliance.value(0).text == "HMRC finding"; }));
    EXPECT_EQ(card(acme.id)->standing.compliance.value(1).text, "VAT NOT approved");

    // Paid invoices leave the panel; the last one paid takes it away.
    first.status = InvoiceStatus::paid;
    put(QStringLiteral("invoices/inv-1"), first.toMap());
    ASSERT_TRUE(processUntil([&] { return card(acme.id)->outstanding && card(acme.id)->outstanding->count == 1; }));
    // Built with the same arguments as before, so this write replaces the stored inv-2 and changes
    // its status alone.
    Invoice second = unpaid(acme, QStringLiteral("inv-2"), 2, 80);
    second.status = InvoiceStatus::paid;
    put(QStringLiteral("invoices/inv-2"), second.toMap());
    ASSERT_TRUE(processUntil([&] { return !card(acme.id)->outstanding; }));
}

TEST_F(SuppliersScreenTest, TheBinAsksFirstThenTheCardGoesAtOnceAndComesBackWhenTheStoreRefuses)
{
    const Supplier acme = listedSupplier(QStringLiteral("Acme"));
    const Supplier beta = listedSupplier(QStringLiteral("Beta"));
    open({acme, beta});
    ReorderThreshold rule;
    rule.variantId = QStringLiteral("gid://shopify/ProductVariant/7");
    rule.supplierId = acme.id;
    rule.threshold = 2;
    // Written straight to the store and not through the app, so the delete has to find the rule
    // there by itself.
    put(QStringLiteral("reorder_thresholds/7"), rule.toMap());
    // The rectangle stays empty until the card is laid out, and its centre would not be a point on
    // the button.
    ASSERT_TRUE(processUntil([&] { return !screen->deleteButtonRect(acme.id).isEmpty(); }));

    // Cancel changes nothing.
    click(screen->deleteButtonRect(acme.id).center());
    QMessageBox* box = askedToDelete();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "Delete Acme?");
    EXPECT_EQ(box->text(), "This will permanently remove the supplier and all their reorder rules. This cannot be undone.");
    press(box, QStringLiteral("Cancel"));
    // The old box has to be gone before the next click, or askedToDelete() could return it in
    // place of the new one.
    ASSERT_TRUE(processUntil([&] { return !screen->findChild<QMessageBox*>(QStringLiteral("confirmDelete")); }));
    EXPECT_EQ(shownNames(), (QStringList{"Acme", "Beta"}));

    // A refused delete: gone at once, then back with the failure shown.
    refusing->refuse(QStringLiteral("suppliers/") + acme.id);
    click(screen->deleteButtonRect(acme.id).center());
    press(askedToDelete(), QStringLiteral("Delete"));
    // Checked without polling on purpose: the card has to leave the list at once, before the store
    // has answered.
    EXPECT_EQ(shownNames(), QStringList{"Beta"});
    const auto& failures = container->notifier(backgroundFailuresProvider);
    ASSERT_TRUE(processUntil([&] { return failures.state().sequence == 1; }));
    EXPECT_EQ(failures.state().message, "Delete failed: " + test::RefusingStore::kRefused);
    // The failure message and the returned card are awaited separately, so the test does not
    // depend on which comes first.
    ASSERT_TRUE(processUntil([&] { return shownNames() == QStringList{"Acme", "Beta"}; }));

    // Deleted: the supplier and its rule, which this device had not read, leave the store.
    click(screen->deleteButtonRect(acme.id).center());
    press(askedToDelete(), QStringLiteral("Delete"));
    EXPECT_EQ(shownNames(), QStringList{"Beta"});
    ASSERT_TRUE(processUntil([&] { return !stored(QStringLiteral("suppliers/") + acme.id); }));
    EXPECT_FALSE(stored(QStringLiteral("reorder_thresholds/7")));
    EXPECT_TRUE(stored(QStringLiteral("suppliers/") + beta.id));
}

TEST_F(SuppliersScreenTest, ACardOpensItsSupplierAndAnUnpaidInvoiceRowItsInvoice)
{
    const Supplier acme = listedSupplier(QStringLiteral("Acme"));
    open({acme});
    put(QStringLiteral("invoices/inv-1"), unpaid(acme, QStringLiteral("inv-1"), 1, 50).toMap());
    ASSERT_TRUE(processUntil([&] { return !screen->invoiceRowRect(acme.id, QStringLiteral("inv-1")).isEmpty(); }));
    TabManagerNotifier& tabs = container->notifier(tabManagerProvider);
    click(screen->invoiceRowRect(acme.id, QStringLiteral("inv-1")).center());
    EXPECT_EQ(tabs.state().activePath(), "/finance/invoices/inv-1");
    // A point 200 pixels to the left of the bin lies on the card but outside the button, so the
    // click opens the supplier and no delete question appears.
    click(screen->deleteButtonRect(acme.id).center() - QPoint(200, 0));
    EXPECT_EQ(tabs.state().activePath(), "/suppliers/" + acme.id);
    EXPECT_FALSE(screen->findChild<QMessageBox*>(QStringLiteral("confirmDelete")));
}

} // namespace
