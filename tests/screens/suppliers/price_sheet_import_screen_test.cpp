/*
 * Walks the price sheet import from a pasted, CSV or PDF list through column choice and preview to
 * the catalogue, the store and the operation journal. The fixture starts one or two devices over
 * one shop store, opens the page on a device's container, and pasteAndPreview() brings it to the
 * point where importPreviewed() can run. Tasks are run to their end with await(), except where a
 * test must act in the middle, to answer the archive dialog or to change the layout during a read.
 * The long walk with two devices runs on the embedded file and on the fake cloud database, the
 * others on the file. One test uses the importer without a page.
 */
#include "screens/suppliers/price_sheet_import_screen.h"

#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/config_provider.h"
#include "providers/operation_journal.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/suppliers/archive_candidates_dialog.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/refusing_store.h"
#include "support/wait.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;
using suppliers::ColumnMapper;
using suppliers::PriceSheetImportScreen;

namespace {

// Shared by the devices' store id and by stored(), which builds the paths the tests query. If the
// two differed, the queries would look under another shop.
const QString kImportStore = QStringLiteral("kestrel_myshopify_com");

// Two devices of the shop on two connections to one embedded store file; A's writes
// can be refused.
struct PriceSheetImportWalk : ::testing::Test {
    // The window is shown before a page is opened in it, because a child widget is not visible
    // until its window is, and several tests check visibility.
    void SetUp() override
    {
        platform::CrashLog::init();
        window.resize(1000, 800);
        window.show();
    }
    // The page works on a device's container, so it goes before the devices stop. It may be null
    // here, when no page was opened or the test has deleted it, and deleting null does nothing.
    void TearDown() override
    {
        delete page;
        b.stop();
        a.stop();
    }
    state::ProviderContainer& device(test::SecondDevice& slot, const QString& name, std::shared_ptr<platform::DocumentStore> store)
    {
        // The auth service override spells out its type because make_shared() gives a pointer to
        // the embedded class, while the provider holds the base one. Both devices' services use
        // the same auth file and differ by name.
        state::ProviderContainer& container = slot.start({std::move(store), kImportStore, [] { return QDateTime::currentDateTime(); },
            nullptr, {QStringLiteral("supplier_catalogue"), QStringLiteral("products_cache"), QStringLiteral("suggestion_cache"),
                QStringLiteral("operation_journal")},
            {state::overrideWithValue(listenerStoreIdProvider, kImportStore),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                    std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), name))}});
        // The suppliers are listed before the container is handed out, so a test's first read or
        // add does not run ahead of the listing.
        await(container.notifier(suppliersProvider).listed());
        return container;
    }
    // Another connection to the shop's store: the embedded file, or the fake cloud
    // database when the test has one.
    std::shared_ptr<platform::DocumentStore> fileStore()
    {
        return test::deviceStore(dir.filePath(QStringLiteral("store.sqlite")), cloud.get(), std::chrono::milliseconds(150));
    }
    // For example, "price_audit" becomes "stores/kestrel_myshopify_com/price_audit".
    static QString stored(const QString& relative) { return QStringLiteral("stores/") + kImportStore + u'/' + relative; }
    // Empty while this device does not know the supplier, so a test can poll it for a change made
    // on the other device.
    static std::optional<Supplier> held(state::ProviderContainer& on, const QString& id)
    {
        for (const Supplier& s : on.read(suppliersProvider))
            if (s.id == id)
                return s;
        return std::nullopt;
    }
    // A price list id makes the page a re-import of that list; without one it is for a new list.
    // The fixture remembers one page, so a test that opens a second deletes the first itself.
    // start() has ended when this returns.
    PriceSheetImportScreen* open(state::ProviderContainer& on, const Supplier& supplier, std::optional<QString> priceListId)
    {
        page = new PriceSheetImportScreen(on, supplier, std::move(priceListId), &window);
        page->show();
        await(page->start());
        return page;
    }
    // A page for a new list of the supplier, on device A over the embedded file.
    PriceSheetImportScreen* openNewList(const QString& supplierId, const QString& supplierName)
    {
        // The supplier is handed to the page but not added to the suppliers provider. That is
        // enough for the tests that use this, as they stop at the preview.
        Supplier supplier;
        supplier.id = supplierId;
        supplier.name = supplierName;
        return open(device(a, QStringLiteral("a"), fileStore()), supplier, std::nullopt);
    }
    // Needs an open page. Leaves it with a result and no error, ready to import.
    void pasteAndPreview(const QString& text)
    {
        page->chooseMode(PriceSheetImportScreen::Mode::pasteText);
        page->pasteInput()->setPlainText(text);
        await(page->loadPastedText());
        // Choices: "—", then Col 1 (the code), Col 2 (the name), Col 3 (the case price).
        for (const auto& [key, choice] : {std::pair{priceSheetField::kCode, 1}, {priceSheetField::kName, 2}, {priceSheetField::kPrice, 3}}) {
            // Fetched anew for each field, since a choice can make the page replace its mapper and
            // the old pointer must not be used again. The wait below is for that replacement; its
            // outcome is not checked.
            ColumnMapper* mapper = page->columnMapper();
            ASSERT_TRUE(mapper);
            // The signal is emitted by hand because setting a combo box's index from code does not
            // emit activated(), which stands for a choice made by the user.
            mapper->picker(key)->activated(choice);
            processUntil([&] { return page->columnMapper() != mapper; });
        }
        await(page->preview());
        ASSERT_FALSE(page->errorText()) << page->errorText()->toStdString();
    }
    // Text of the visible transient message, or an empty string when there is none, so it can be
    // polled until the expected words appear.
    QString message()
    {
        for (QLabel* label : window.findChildren<QLabel*>())
            if (label->objectName() == QLatin1String("transientMessage") && label->isVisible())
                return label->text();
        return {};
    }
    // Called while an import is still running, since the import waits for this dialog's answer.
    // The event loop is turned until the dialog shows; null means that none was found. The page is
    // tested on each turn because the pointer empties itself if the page is deleted.
    suppliers::ArchiveCandidatesDialog* archiveDialog()
    {
        suppliers::ArchiveCandidatesDialog* shown = nullptr;
        processUntil([&] {
            shown = page ? page->findChild<suppliers::ArchiveCandidatesDialog*>() : nullptr;
            return shown && shown->isVisible();
        });
        return shown;
    }

    // Declared first and so destroyed last: the store and auth files stay in place until the
    // devices and the cloud database are gone.
    QTemporaryDir dir;
    // Null in the tests on the embedded file; fileStore() chooses by it.
    std::unique_ptr<fakes::FakeFirestore> cloud;
    test::SecondDevice a;
    test::SecondDevice b;
    QWidget window;
    // Clears itself when the page is deleted, by a test or with the window, so it does not dangle.
    QPointer<PriceSheetImportScreen> page;
};

// The code "M<i>" and the list "pl1" agree with what pastedList() writes, so a re-import finds
// these rows again.
SupplierProduct listedRow(const QString& supplierId, int i, double price)
{
    return SupplierProduct::create({.supplierId = supplierId, .priceListId = QStringLiteral("pl1"),
        .supplierName = QStringLiteral("Malt %1").arg(i), .supplierCode = QStringLiteral("M%1").arg(i), .price = price});
}

// The pasted list: code, name, case price; rows 0–119 priced, then two without a price.
QString pastedList(double firstPrice)
{
    // Row i costs 10 + i, so M5 is at 15.00, as in listedRow() when the walk seeds it. The price
    // of M0 alone is the caller's, so a re-import can carry exactly one price change.
    QStringList lines{QStringLiteral("Code\tName\tCase")};
    for (int i = 0; i < 120; ++i)
        lines << QStringLiteral("M%1\tMalt %1\t%2").arg(i).arg(i == 0 ? firstPrice : 10.0 + i, 0, 'f', 2);
    // An empty cell and a word in place of a number: both rows must end up among the skipped ones.
    lines << QStringLiteral("X1\tNo price one\t") << QStringLiteral("X2\tNo price two\tPOA");
    return lines.join(u'\n');
}

// Where the page's preview stands: shown or not, its place, and the size of the page
// around it.
struct PreviewPlace {
    // The defaults stand for "no preview", so a missing preview is never equal to one that is
    // shown.
    bool shown = false;
    QRect geometry;
    QSize page;

    bool operator==(const PreviewPlace&) const = default;
};

PreviewPlace placeOf(const PriceSheetImportScreen* page)
{
    const suppliers::ParseResultPreview* preview = page->resultPreview();
    if (!preview)
        return {};
    // The size is taken from the widget two levels above the preview, which is the content laid
    // out around it. The preview must be nested at least that deep.
    return {preview->isVisible(), preview->geometry(), preview->parentWidget()->parentWidget()->size()};
}

// Previews, and looks at the preview as the preview finishes, before the event loop turns again.
QCoro::Task<PreviewPlace> previewAndLook(PriceSheetImportScreen* page)
{
    co_await page->preview();
    co_return placeOf(page);
}

} // namespace

// The walk on two embedded stores over one file, and on the fake cloud database.
struct PriceSheetImportWalkOnEachStore : PriceSheetImportWalk, ::testing::WithParamInterface<bool> {
    // The parameter is true for the cloud run. The database is made before the test's first
    // fileStore() call, which would otherwise open the embedded file.
    void SetUp() override
    {
        if (GetParam())
            cloud = test::makeFakeFirestore(dir.path());
        PriceSheetImportWalk::SetUp();
    }
};

// The numbers fit together: 123 rows are stored, M0 to M122, and the pasted list has M0 to M119.
// So 120 are imported, M120 to M122 are missing and can be archived, and M0 alone changes price,
// from 10.00 to 12.50. The second half checks that a page opened before another device's edit does
// not write the old supplier back.
TEST_P(PriceSheetImportWalkOnEachStore, AReImportMergesLogsArchivesAndANewListKeepsTheOtherDevicesEdit)
{
    Supplier supplier;
    supplier.id = QStringLiteral("sup1");
    supplier.name = QStringLiteral("Speyside Traders");
    supplier.priceLists = {PriceListRef::create(QStringLiteral("/nowhere/march.csv"), QStringLiteral("March"), QStringLiteral("pl1"))};
    state::ProviderContainer& onA = device(a, QStringLiteral("a"), fileStore());
    await(onA.notifier(suppliersProvider).add(supplier));
    QList<SupplierProduct> rows;
    for (int i = 0; i < 123; ++i)
        rows << listedRow(supplier.id, i, 10.0 + i);
    // Two rows are mapped, but M0 alone gets a new price, so exactly one audit entry is expected,
    // and it must name V0. M1 shows that an import leaves an existing mapping alone.
    rows[0].shopifyProductId = QStringLiteral("P0");
    rows[0].shopifyVariantId = QStringLiteral("V0");
    rows[1].shopifyProductId = QStringLiteral("P1");
    rows[1].shopifyVariantId = QStringLiteral("V1");
    await(onA.notifier(supplierCatalogueProvider).addProducts(rows));
    // Started after A's writes, over a connection of its own, so B learns of the supplier from the
    // store.
    state::ProviderContainer& onB = device(b, QStringLiteral("b"), fileStore());

    // A re-import: the stored file is no local file, so nothing is loaded and nothing said.
    open(onA, supplier, QStringLiteral("pl1"));
    EXPECT_FALSE(page->fileName());
    EXPECT_FALSE(page->errorText());
    pasteAndPreview(pastedList(12.5));
    ASSERT_TRUE(page->result());
    EXPECT_EQ(page->result()->successCount, 120);
    EXPECT_EQ(page->result()->failCount, 2);
    EXPECT_EQ(page->importButton()->text(), "Import 120 products");
    // Kept and not awaited yet: the import stops to ask about the missing rows, and awaiting it
    // here would leave no one to answer.
    QCoro::Task<> importing = page->importPreviewed();
    suppliers::ArchiveCandidatesDialog* dialog = archiveDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Archive 3 missing products?");
    EXPECT_EQ(dialog->chosen().size(), 3);
    dialog->list()->item(0)->setCheckState(Qt::Unchecked);
    dialog->list()->item(1)->setCheckState(Qt::Unchecked);
    dialog->list()->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dialog->archiveButton()->isEnabled()) << "nothing ticked: nothing to archive";
    for (int i = 0; i < 3; ++i)
        dialog->list()->item(i)->setCheckState(Qt::Checked);
    dialog->archiveButton()->click();
    test::await(std::move(importing));
    // Polled because the message may appear after the task has ended. Its four figures are the 120
    // rows read, the 2 without a price, the change of M0 and the 3 archived rows.
    EXPECT_TRUE(processUntil([&] { return message() == QStringLiteral("120 products imported, 2 rows skipped \u00b7 1 price change logged \u00b7 3 archived"); }))
        << message().toStdString();
    EXPECT_TRUE(page->imported());
    // Asked of the store itself, so it shows that the audit entry was written and not just held on
    // the device.
    const auto audits = await(onA.read(documentStoreProvider)->get(platform::Query(stored(QStringLiteral("price_audit"))))).documents;
    ASSERT_EQ(audits.size(), 1);
    EXPECT_EQ(audits.first().data.value(QStringLiteral("shopifyVariantId")).toString(), "V0");
    qsizetype archived = 0;
    for (const SupplierProduct& row : onA.read(supplierCatalogueProvider)) {
        archived += row.archived ? 1 : 0;
        if (row.supplierCode == QStringLiteral("M1")) {
            EXPECT_EQ(row.shopifyVariantId, "V1") << "a mapped row keeps its mapping";
        }
    }
    EXPECT_EQ(archived, 3);
    for (const OperationEntry& entry : onA.read(operationJournalProvider)->entriesOf(PriceSheetImportPlan::kJournalKind))
        EXPECT_FALSE(entry.isOpen());
    // Makes room for the second page; the fixture's pointer empties itself, so TearDown() has
    // nothing left to delete twice.
    delete page;

    // A new list, pasted, while B changes the supplier's contact after A's page opened.
    open(onA, supplier, std::nullopt);
    // B needs the supplier before it can edit it. These waits are given a longer limit because the
    // change has to travel from one connection to the other.
    ASSERT_TRUE(processUntil([&] { return held(onB, supplier.id).has_value(); }, 10000));
    Supplier before = *held(onB, supplier.id);
    Supplier edited = before;
    SupplierContact contact;
    contact.name = QStringLiteral("Morag");
    edited.ordersContact = contact;
    await(onB.notifier(suppliersProvider).update(before, edited));
    // A has seen the edit before the import runs, while the page was opened with a copy from
    // before it. The import must add its list to the supplier as it now is, or the new contact
    // would be lost.
    ASSERT_TRUE(processUntil([&] {
        const std::optional<Supplier> seen = held(onA, supplier.id);
        return seen && seen->ordersContact == contact;
    }, 10000));
    pasteAndPreview(QStringLiteral("Code\tName\tCase\nN1\tNew Malt\t30"));
    // Awaited directly, since an import into a new list must not stop to ask about archiving, even
    // though the supplier has rows in another list.
    await(page->importPreviewed());
    EXPECT_TRUE(page->imported());
    ASSERT_TRUE(held(onA, supplier.id));
    const Supplier after = *held(onA, supplier.id);
    EXPECT_EQ(after.ordersContact, contact) << "the other device's edit is kept";
    // The first entry is the list from the start and the last is the new one. A pasted list has no
    // file, so it gets a label with today's date and a fixed file name.
    ASSERT_EQ(after.priceLists.size(), 2);
    EXPECT_EQ(after.priceLists.last().label, "Pasted import " + QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(after.priceLists.last().filePath, "pasted_text.csv");
    EXPECT_TRUE(processUntil([&] {
        const std::optional<Supplier> seen = held(onB, supplier.id);
        return seen && seen->priceLists.size() == 2;
    }, 10000));
}

// Bool() runs the walk for false and for true; the function turns these into the readable names
// "embedded" and "cloud".
INSTANTIATE_TEST_SUITE_P(Stores, PriceSheetImportWalkOnEachStore, ::testing::Bool(),
    [](const auto& info) { return info.param ? "cloud" : "embedded"; });

// A failed write must leave enough behind to carry on: the page with its error, and one open
// journal entry with the problem noted. The second try has to end that same entry and store the
// row once.
TEST_F(PriceSheetImportWalk, AFailedCatalogueWriteSaysSoKeepsThePageAndARetryCarriesTheSameImportOn)
{
    auto refusing = std::make_shared<test::RefusingStore>(fileStore());
    Supplier supplier;
    supplier.id = QStringLiteral("sup2");
    supplier.name = QStringLiteral("Islay Cellars");
    supplier.priceLists = {PriceListRef::create(QString(), QStringLiteral("Spring"), QStringLiteral("pl1"))};
    state::ProviderContainer& onA = device(a, QStringLiteral("a"), refusing);
    open(onA, supplier, QStringLiteral("pl1"));
    pasteAndPreview(QStringLiteral("Code\tName\tCase\nA1\tArdbeg Ten\t300"));
    // Set after the preview, so the page has a result to import. The second try gets through with
    // no further call here, so the refusal must be spent on the first.
    refusing->refuse(QStringLiteral("supplier_catalogue"));
    await(page->importPreviewed());
    ASSERT_TRUE(page->errorText());
    EXPECT_TRUE(page->errorText()->startsWith("Import failed: ")) << page->errorText()->toStdString();
    EXPECT_FALSE(page->imported());
    EXPECT_TRUE(page->isVisible());
    const QList<OperationEntry> open = onA.read(operationJournalProvider)->entriesOf(PriceSheetImportPlan::kJournalKind);
    ASSERT_EQ(open.size(), 1);
    EXPECT_TRUE(open.first().isOpen());
    EXPECT_TRUE(open.first().problem);

    await(page->importPreviewed());
    EXPECT_TRUE(page->imported());
    const QList<OperationEntry> ended = onA.read(operationJournalProvider)->entriesOf(PriceSheetImportPlan::kJournalKind);
    ASSERT_EQ(ended.size(), 1) << "the retry carries the same operation on";
    EXPECT_FALSE(ended.first().isOpen());
    // The local name hides the fixture's stored() from its own initializer on, hence the this-> in
    // the call.
    const auto stored = await(onA.read(documentStoreProvider)->get(platform::Query(this->stored(QStringLiteral("supplier_catalogue"))))).documents;
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().data.value(QStringLiteral("priceListId")).toString(), "pl1");
}

TEST_F(PriceSheetImportWalk, TheAiStrategyWithoutAKeySaysSoAndOffersNoImport)
{
    Supplier supplier;
    supplier.id = QStringLiteral("sup3");
    supplier.name = QStringLiteral("Campbeltown Co");
    state::ProviderContainer& onA = device(a, QStringLiteral("a"), fileStore());
    // Saved before the page is opened, because the page takes up the supplier's template as it
    // opens. The built template must say CSV, while the saved name column 2 is carried over.
    SupplierParsingTemplate saved;
    saved.supplierId = supplier.id;
    saved.mode = TemplateMode::excel;
    saved.nameColumn = 2;
    onA.notifier(parsingTemplatesProvider).save(saved);
    open(onA, supplier, std::nullopt);
    EXPECT_EQ(page->mode(), PriceSheetImportScreen::Mode::structured) << "an excel template opens as CSV / Excel";
    EXPECT_EQ(page->buildTemplate().mode, TemplateMode::csv);
    EXPECT_EQ(page->buildTemplate().nameColumn, 2);

    // Neither the name nor the bytes are those of a readable sheet, so the read has to fail with a
    // message and not with an empty list.
    await(page->loadFile(QStringLiteral("pricelist"), QByteArrayLiteral("not a workbook")));
    ASSERT_TRUE(page->errorText());
    EXPECT_TRUE(page->errorText()->startsWith("Failed to read file: "));
    EXPECT_EQ(page->fileName(), "pricelist") << "the name and bytes stay";

    // The extension is in capitals on purpose: the file must still be read as CSV. A good read
    // also takes the earlier error away.
    await(page->loadFile(QStringLiteral("LIST.CSV"), QByteArrayLiteral("a,b,Glen\n1,2,Oban")));
    EXPECT_FALSE(page->errorText());
    EXPECT_EQ(page->previewRows().size(), 2);

    // Leaving CSV / Excel for PDF drops LIST.CSV, and going through both strategies must not bring
    // it back.
    page->chooseMode(PriceSheetImportScreen::Mode::pdf);
    page->chooseStrategy(PriceSheetImportScreen::PdfStrategy::llm);
    page->chooseStrategy(PriceSheetImportScreen::PdfStrategy::columns);
    EXPECT_FALSE(page->fileName()) << "another file type clears the file";
}

// The column mapper is kept only while it shows the same rows: a file read again keeps
// it, another file's cells replace it.
TEST_F(PriceSheetImportWalk, AFileReadAgainKeepsItsColumnMapperAndAnotherFileShowsItsOwnCells)
{
    openNewList(QStringLiteral("sup4"), QStringLiteral("Islay Cellars"));
    const QByteArray list = QByteArrayLiteral("Code,Name,Case\nGT1,Glen One,120.50\n");
    await(page->loadFile(QStringLiteral("list.csv"), list));
    // Held in a QPointer: if the page deleted this mapper, the pointer would turn null and the
    // comparison below would fail, instead of matching a new widget at the old address.
    const QPointer<ColumnMapper> first = page->columnMapper();
    ASSERT_TRUE(first && first->table());
    // Row 1 and not 0, because the mapper's table shows the header line as well.
    EXPECT_EQ(first->table()->item(1, 1)->text(), "Glen One");

    await(page->loadFile(QStringLiteral("list.csv"), list));
    EXPECT_EQ(page->columnMapper(), first.data()) << "the same rows keep the mapper";

    // Same header and same shape as the first list, with other cells. A page that compared sizes
    // alone would keep the old mapper and show "Glen One".
    await(page->loadFile(QStringLiteral("other.csv"), QByteArrayLiteral("Code,Name,Case\nGT2,Glen Two,99.00\n")));
    ASSERT_TRUE(page->columnMapper() && page->columnMapper()->table());
    EXPECT_EQ(page->columnMapper()->table()->item(1, 1)->text(), "Glen Two");
}

// A preview reads the rows by the layout as it stands when it is asked for, whether the
// layout is the one held when the file was loaded or was changed while it was read or
// after; and shows that result alone, in place of the last.
TEST_F(PriceSheetImportWalk, APreviewReadsTheLoadedRowsByTheLayoutAsItIsWhenAskedFor)
{
    openNewList(QStringLiteral("sup7"), QStringLiteral("Orkney Stores"));
    // GT2 has no bottle price. With the case price moved to column 4, GT1 reads 21.00 and GT2 has
    // none, which gives one parsed and one skipped row.
    const QByteArray list = QByteArrayLiteral("Code,Name,Case,Bottle\nGT1,Glen One,120.50,21.00\nGT2,Glen Two,99.00,\n");
    // Choices: "—", then Col 1 to Col 4.
    const auto pick = [&](const QString& key, int choice) { page->columnMapper()->picker(key)->activated(choice); };
    // One way to change the layout, with the chips and case prices it must lead to. The flag says
    // whether the change comes during the second read or after it.
    struct Case {
        const char* what;
        std::function<void()> change;
        QStringList chips;
        QStringList casePrices;
        bool whileReading = false;
    };
    // In the last case no header row is skipped, so the line "Code,Name,Case,Bottle" is read as a
    // product. "Case" is no price, so that line is counted as skipped beside the two good rows.
    const QList<Case> cases = {
        {"the layout held at loading", [] {}, {"2 parsed"}, {"\u00a3120.50", "\u00a399.00"}},
        {"the case price moved after loading", [&] { pick(priceSheetField::kPrice, 4); }, {"1 parsed", "1 skipped"},
            {"\u00a321.00"}},
        {"the case price moved while the file was read", [&] { pick(priceSheetField::kPrice, 4); },
            {"1 parsed", "1 skipped"}, {"\u00a321.00"}, true},
        {"no header row after loading", [&] { page->columnMapper()->headerRows()->activated(0); },
            {"2 parsed", "1 skipped"}, {"\u00a3120.50", "\u00a399.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This first load gives the page a mapper to set the layout on. The layout is then put
        // back to one header row and columns 1, 2 and 3, because a change made by the case before
        // would otherwise carry over.
        await(page->loadFile(QStringLiteral("list.csv"), list));
        page->columnMapper()->headerRows()->activated(1);
        pick(priceSheetField::kCode, 1);
        pick(priceSheetField::kName, 2);
        pick(priceSheetField::kPrice, 3);
        // The same file is read a second time with the layout already held. The task is left
        // pending so that a change can fall between the start of the read and its end.
        QCoro::Task<> loading = page->loadFile(QStringLiteral("list.csv"), list);
        if (c.whileReading)
            c.change();
        await(std::move(loading));
        if (!c.whileReading)
            c.change();
        await(page->preview());
        const suppliers::ParseResultPreview* preview = page->resultPreview();
        ASSERT_TRUE(preview && preview->table());
        EXPECT_EQ(preview->chipTexts(), c.chips);
        QStringList shown;
        // Column 2 of the preview's table is the case price. Comparing the whole list also catches
        // rows left over from the preview before.
        for (int r = 0; r < preview->table()->rowCount(); ++r)
            shown << preview->table()->item(r, 2)->text();
        EXPECT_EQ(shown, c.casePrices);
        ASSERT_TRUE(page->result());
        EXPECT_EQ(page->result()->products.size(), c.casePrices.size());
    }
}

// A preview takes its place on the page as it finishes, before the page is next painted:
// shown, and the page sized around it, so that nothing moves (and is painted again) after;
// a preview in place of the last one, and one after the list was loaded again (which
// takes the last one away).
TEST_F(PriceSheetImportWalk, APreviewTakesItsPlaceAsItFinishes)
{
    openNewList(QStringLiteral("sup6"), QStringLiteral("Campbeltown Vaults"));
    pasteAndPreview(pastedList(10.0));
    // The first turn replaces the preview left by pasteAndPreview(); in the second, loading the
    // text again has removed it, so the preview must be put in place from nothing.
    for (const bool loadAgain : {false, true}) {
        SCOPED_TRACE(loadAgain ? "after loading again" : "in place of the last");
        if (loadAgain)
            await(page->loadPastedText());
        const PreviewPlace atOnce = await(previewAndLook(page));
        EXPECT_TRUE(atOnce.shown);
        // Gives late layout work time to run. If the preview or the page around it still moved,
        // the second look would differ from the first.
        test::processFor(100);
        EXPECT_EQ(placeOf(page), atOnce);
    }
}

// A refused write of the new entry leaves the import open; this device's list shows the
// entry all the same (it shows its own writes at once), so finishing must look at the
// stored supplier, and giving up must end it.
TEST_F(PriceSheetImportWalk, ARefusedEntryIsWrittenWhenTheImportIsFinishedOrTheImportIsGivenUp)
{
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finished" : "given up");
        // A device of its own for each turn, so it is stopped at the end of the loop; TearDown()
        // knows only a and b. Both turns share one store file, hence the two supplier ids.
        test::SecondDevice slot;
        auto refusing = std::make_shared<test::RefusingStore>(fileStore());
        Supplier supplier;
        supplier.id = finish ? QStringLiteral("sup4") : QStringLiteral("sup5");
        supplier.name = QStringLiteral("Orkney Casks");
        state::ProviderContainer& on = device(slot, QStringLiteral("a"), refusing);
        await(on.notifier(suppliersProvider).add(supplier));
        // Filled by hand as a page would do after a preview: one parsed product and a count of 1.
        // No price list is named, so the import has to add an entry to the supplier.
        PriceSheetImportAsk ask;
        ask.supplier = supplier;
        ask.fileName = QStringLiteral("orkney.csv");
        ask.result.products = {SupplierProduct::create({.supplierId = supplier.id, .supplierName = QStringLiteral("Scapa 10"),
            .supplierCode = QStringLiteral("S10"), .price = 200})};
        ask.result.successCount = 1;
        ask.parsingTemplate.supplierId = supplier.id;
        PriceSheetImporter importer(on);
        const PriceSheetImportPlan plan = importer.plan(ask);
        // With its slashes the text occurs in the path of a supplier's document but not in one
        // under supplier_catalogue, so the refusal is aimed at the entry.
        refusing->refuse(QStringLiteral("/suppliers/"));
        // The importer passes the failure on to its caller; in the page's test of a refused write
        // it shows as the error text instead.
        EXPECT_THROW(await(importer.import(plan)), Error);
        ASSERT_EQ(importer.unfinishedFor(supplier.id).size(), 1);
        if (finish)
            await(importer.resume(plan.operationId));
        else
            await(importer.giveUp(plan.operationId, QStringLiteral("not wanted")));
        EXPECT_TRUE(importer.unfinishedFor(supplier.id).isEmpty());
        // Read from the store and not from the device's list, which would show the entry in both
        // turns. Finishing must leave one price list there, giving up none.
        const platform::DocumentSnapshot stored = await(refusing->get(this->stored(QStringLiteral("suppliers/")) + supplier.id));
        EXPECT_EQ(Supplier::fromMap(stored.data).priceLists.size(), finish ? 1 : 0);
        slot.stop();
    }
}

// Plain headers name their columns as the import names the fields, and the rows down to
// the header are skipped, not counted as rows that failed.
TEST_F(PriceSheetImportWalk, PlainHeadersPickTheirColumnsAndTheHeaderIsNoSkippedRow)
{
    openNewList(QStringLiteral("sup5"), QStringLiteral("Ward Wines"));
    await(page->loadFile(QStringLiteral("ward.csv"),
        QByteArrayLiteral("Ward Wines price list,,,\nCode,Name,Case Price,Bottle price\nW1,Moorland Single Malt,180.00,30.00\n")));
    // No column is picked by hand in this test, so what the pickers show comes from the headers.
    // The letter case of the headers varies: "Case Price", but "Bottle price".
    ColumnMapper* mapper = page->columnMapper();
    ASSERT_TRUE(mapper);
    EXPECT_EQ(mapper->picker(priceSheetField::kCode)->currentText(), "Col 1");
    EXPECT_EQ(mapper->picker(priceSheetField::kName)->currentText(), "Col 2");
    EXPECT_EQ(mapper->picker(priceSheetField::kPrice)->currentText(), "Col 3");
    EXPECT_EQ(mapper->picker(priceSheetField::kBottlePrice)->currentText(), "Col 4");
    // The title line and the header line are both passed over, so one product is left and nothing
    // counts as failed.
    EXPECT_EQ(mapper->headerRows()->currentText(), "2");
    await(page->preview());
    ASSERT_TRUE(page->result());
    EXPECT_EQ(page->result()->successCount, 1);
    EXPECT_EQ(page->result()->failCount, 0);
    // The button's text uses the singular for one product.
    EXPECT_EQ(page->importButton()->text(), "Import 1 product");
}

TEST_F(PriceSheetImportWalk, APdfsHeadingNamesItsColumnsAndTheLinesAboveItAreSkipped)
{
    openNewList(QStringLiteral("sup6"), QStringLiteral("Ward Wines"));
    // A title, then a heading and products at the heading's columns, in points.
    const QList<QList<std::pair<double, QString>>> lines{{{40, "WARD WINES - PRICE LIST"}},
        {{40, "Code"}, {100, "Name"}, {330, "Case Price"}}, {{40, "W1"}, {100, "Moorland Single Malt"}, {330, "180.00"}},
        {{40, "W2"}, {100, "Kestrel Gin"}, {330, "120.00"}}, {{40, "W3"}, {100, "Harbour Rum"}, {330, "96.00"}},
        {{40, "W4"}, {100, "Glen Ord 12"}, {330, "210.00"}}};
    // The PDF is drawn in memory, so the test needs no sample file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots an inch one unit is one point, so the x positions 40, 100 and 330 are points on
    // the page.
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Helvetica"), 10));
    // Lines are 18 points apart from y = 60: the title is at 60, the heading at 78 and W1 at 96.
    // The cells of a line share one y, and those of a column one x, which is what there is to find
    // the columns by.
    for (qsizetype i = 0; i < lines.size(); ++i)
        for (const auto& [x, text] : lines[i])
            painter.drawText(QPointF(x, 60 + 18 * double(i)), text);
    // Ending the painter completes the document; the bytes must not be read before that.
    painter.end();

    // Mode and strategy are set before the file is loaded, since changing the file type clears a
    // loaded file.
    page->chooseMode(PriceSheetImportScreen::Mode::pdf);
    page->chooseStrategy(PriceSheetImportScreen::PdfStrategy::columns);
    await(page->loadFile(QStringLiteral("ward.pdf"), bytes));
    const SupplierParsingTemplate t = page->buildTemplate();
    ASSERT_TRUE(t.columnFields);
    // Three columns are drawn, so three fields are compared, from left to right; entries after
    // them are not looked at.
    EXPECT_EQ(t.columnFields->mid(0, 3), (QStringList{priceSheetField::kCode, priceSheetField::kName, priceSheetField::kPrice}));
    EXPECT_EQ(t.headerRows, 2) << "the title and the heading";
    await(page->preview());
    ASSERT_TRUE(page->result());
    // W1 to W4 are read, and neither the title nor the heading is counted as a failed row.
    EXPECT_EQ(page->result()->successCount, 4);
    EXPECT_EQ(page->result()->failCount, 0);
}
