/*
 * Drives the new-order screen through the application's route table, over a store whose writes can
 * be refused. Lines reach the screen by three ways, the catalogue picker, a typed-line dialog and
 * a pasted table, and are followed to their effect on the lines, the total or the stored order.
 * The screen's actions wait on their dialogs, so the helpers start them detached, answer the
 * dialog from the test and turn the event loop until the result shows. Saving is checked in the
 * store itself and on a second device that shares it.
 */
#include "screens/purchasing/new_purchase_order_screen.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/routes.h"
#include "platform/detached_task.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "screens/purchasing/catalogue_picker_sheet.h"
#include "screens/purchasing/order_line_dialogs.h"
#include "screens/purchasing/order_line_tile.h"
#include "screens/purchasing/paste_map_sheet.h"
#include "screens/purchasing/supplier_buying_fixture.h"
#include "support/refusing_store.h"
#include "widgets/form_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::test;
using purchasing::CataloguePickerSheet;
using purchasing::FreeTextLineDialog;
using purchasing::NewPurchaseOrderScreen;
using purchasing::PasteMapSheet;
using purchasing::QuantityDialog;

namespace {

// The supplier-buying device, its store writes refusable.
struct NewPurchaseOrderTest : SupplierBuyingFixture {
    // Wraps the fixture's store, so it depends on store being set before the overrides are asked
    // for. Code under test gets the wrapper, while the tests read the store beneath it.
    std::vector<state::ProviderOverride> moreOverrides() override
    {
        refusing = std::make_shared<RefusingStore>(store);
        return {state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, refusing)};
    }

    // The page the application builds for the tab's route.
    NewPurchaseOrderScreen* openRoute(const QString& path)
    {
        const std::optional<navigation::RouteMatch> match = navigation::matchTab(*routes, path);
        EXPECT_TRUE(match && match->route->builder) << path.toStdString();
        // A failed expectation does not end a function that returns a value, so the null return
        // keeps a missing route from being dereferenced.
        if (!match || !match->route->builder)
            return nullptr;
        const QVariant none;
        QWidget* page = match->route->builder({*match, none, *container, router});
        page->setParent(&window);
        page->resize(900, 900);
        page->show();
        return qobject_cast<NewPurchaseOrderScreen*>(page);
    }
    NewPurchaseOrderScreen* open(const QString& supplierId) { return openRoute("/suppliers/" + supplierId + "/orders/new"); }

    // Picks the catalogue row of that name and answers the quantity dialog.
    void pickRow(NewPurchaseOrderScreen* screen, const QString& name, const QString& quantity)
    {
        // The call finishes only after both dialogs are answered, so awaiting it here would leave
        // nobody to answer them.
        platform::startDetached(screen->pickFromCatalogue(), QStringLiteral("test pick"));
        CataloguePickerSheet* sheet = dialog<CataloguePickerSheet>();
        ASSERT_TRUE(sheet);
        sheet->searchField()->setText(name);
        // The name has to narrow the list to a single row, since the pick below is by row index.
        ASSERT_EQ(sheet->list()->model()->rowCount(), 1) << name.toStdString();
        sheet->choose(0);
        QuantityDialog* ask = dialog<QuantityDialog>();
        ASSERT_TRUE(ask);
        EXPECT_EQ(ask->windowTitle(), "Quantity — " + name);
        EXPECT_EQ(ask->field()->text(), "1");
        ask->field()->setText(quantity);
        // The pointer turns null when the dialog is destroyed. That is the signal used because a
        // refused quantity closes the dialog too but adds no line to wait for.
        const QPointer<QuantityDialog> gone(ask);
        ask->addButton()->click();
        ASSERT_TRUE(processUntil([&] { return gone.isNull(); }));
        // Gives the waiting pick a few turns of the loop to take the answer; callers expecting a
        // line still wait for it.
        processFor(10);
    }
    // A negative index opens the dialog for a new line; any other must be a valid tile index,
    // because the edit button is reached through at().
    FreeTextLineDialog* lineDialog(NewPurchaseOrderScreen* screen, int editIndex = -1)
    {
        if (editIndex < 0)
            platform::startDetached(screen->addFreeTextLine(), QStringLiteral("test line"));
        else
            screen->tiles().at(editIndex)->editButton()->click();
        return dialog<FreeTextLineDialog>();
    }
    // Adds a typed line through its dialog.
    void typeLine(NewPurchaseOrderScreen* screen, const QString& name, const QString& qty, const QString& price)
    {
        const qsizetype before = screen->lines().size();
        FreeTextLineDialog* typed = lineDialog(screen);
        ASSERT_TRUE(typed);
        typed->nameField()->setText(name);
        typed->quantityField()->setText(qty);
        typed->priceField()->setText(price);
        typed->confirmButton()->click();
        ASSERT_TRUE(processUntil([&] { return screen->lines().size() == before + 1; }));
    }
    // Reads the shared store directly, so the answer is what was really written and not what a
    // provider holds.
    QList<SupplierOrder> storedOrders()
    {
        const platform::QuerySnapshot snapshot = await(store->get(platform::Query(collection("supplier_orders"))));
        QList<SupplierOrder> orders;
        for (const platform::DocumentSnapshot& doc : snapshot.documents)
            orders.append(SupplierOrder::fromMap(doc.data));
        return orders;
    }

    std::shared_ptr<RefusingStore> refusing;
    std::shared_ptr<const navigation::RouteTable> routes = routeTableOf(applicationAreas());
};

TEST_F(NewPurchaseOrderTest, OpensWithTheRoutesSupplierOrAsksForOne)
{
    NewPurchaseOrderScreen* chosen = open("s1");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->supplierBox()->currentText(), "Speyside Traders");
    for (QPushButton* add : {chosen->pickButton(), chosen->pasteButton(), chosen->addLineButton()})
        EXPECT_TRUE(add->isVisibleTo(chosen)) << add->text().toStdString();
    EXPECT_TRUE(chosen->noLinesText()->isVisibleTo(chosen));
    EXPECT_FALSE(chosen->draftButton()->isEnabled());
    EXPECT_FALSE(chosen->sentButton()->isEnabled());

    NewPurchaseOrderScreen* blank = openRoute("/suppliers/orders/new");
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->chooseText()->isVisibleTo(blank));
    EXPECT_EQ(blank->chooseText()->text(), "Choose a supplier to start the order.");
    EXPECT_FALSE(blank->pickButton()->isVisibleTo(blank));
    QStringList names;
    for (int i = 0; i < blank->supplierBox()->count(); ++i)
        names.append(blank->supplierBox()->itemText(i));
    // The box lists the suppliers alphabetically and holds no placeholder entry.
    EXPECT_EQ(names, (QStringList{"Coastal Wines", "Highland Direct", "Ledger & Co", "Lowland Wines", "Speyside Traders"}));
    blank->chooseSupplier(QStringLiteral("s2"));
    ASSERT_TRUE(processUntil([&] { return blank->pickButton()->isVisibleTo(blank); }));
    EXPECT_TRUE(blank->orderByBottle());
}

TEST_F(NewPurchaseOrderTest, ThePickerSearchesTheCatalogueAndOnlyAWholeQuantityAddsALine)
{
    NewPurchaseOrderScreen* screen = open("s1");
    platform::startDetached(screen->pickFromCatalogue(), QStringLiteral("test pick"));
    CataloguePickerSheet* sheet = dialog<CataloguePickerSheet>();
    ASSERT_TRUE(sheet);
    QAbstractItemModel* listed = sheet->list()->model();
    EXPECT_EQ(listed->rowCount(), 3);
    // The leading space and the capitals make no difference: " RUM" finds Dark Rum. The next
    // search matches on the code instead of the name.
    sheet->searchField()->setText(" RUM");
    ASSERT_EQ(listed->rowCount(), 1);
    EXPECT_EQ(listed->index(0, 0).data().toString(), "Dark Rum\nC-DAR · case £114.00 · 6/case");
    sheet->searchField()->setText("c-hed");
    ASSERT_EQ(listed->rowCount(), 1);
    sheet->reject();
    processUntil([&] { return !sheet->isVisible(); });

    // Zero, a negative number and a word each close the dialog without adding a line.
    for (const char* refused : {"0", "-2", "two"}) {
        pickRow(screen, "Hedgerow Gin", refused);
        EXPECT_TRUE(screen->lines().isEmpty()) << refused;
    }
    pickRow(screen, "Hedgerow Gin", "3");
    ASSERT_TRUE(processUntil([&] { return screen->lines().size() == 1; }));
    ASSERT_EQ(screen->lines().size(), 1);
    const SupplierOrderLine& gin = screen->lines()[0];
    EXPECT_EQ(gin.productName, "Hedgerow Gin");
    EXPECT_EQ(gin.casesOrdered, 3);
    EXPECT_DOUBLE_EQ(gin.unitPrice, 54);
    EXPECT_EQ(gin.packSize, 6);
    // 3 cases at £54.00 each give £162.00.
    EXPECT_EQ(screen->totalText()->text(), "Total: £162.00");
    EXPECT_TRUE(screen->sentButton()->isEnabled());

    // A supplier without a catalogue says what to do instead.
    NewPurchaseOrderScreen* service = open("svc");
    platform::startDetached(service->pickFromCatalogue(), QStringLiteral("test pick"));
    CataloguePickerSheet* none = nullptr;
    // The sheet is looked up by hand and only a visible one counts, so a sheet still owned by the
    // screen but closed is not taken.
    ASSERT_TRUE(processUntil([&] {
        for (CataloguePickerSheet* s : service->findChildren<CataloguePickerSheet*>())
            if (s->isVisible())
                none = s;
        return none != nullptr;
    }));
    EXPECT_TRUE(none->emptyText()->isVisibleTo(none));
    EXPECT_EQ(none->emptyText()->text(), "This supplier has no catalogue yet. Use \"Paste order\" or \"Add line\" instead.");
    none->reject();
}

TEST_F(NewPurchaseOrderTest, LinesShowTheirStockAndTypedLinesAreCheckedAndKeptOnEdit)
{
    NewPurchaseOrderScreen* screen = open("s1");
    pickRow(screen, "Dark Rum", "1"); // 3 held, minimum 10
    ASSERT_TRUE(processUntil([&] { return screen->lines().size() == 1; }));
    FreeTextLineDialog* stays = lineDialog(screen);
    ASSERT_TRUE(stays);
    EXPECT_EQ(stays->windowTitle(), "Add a line");
    EXPECT_EQ(qobject_cast<ui::FormField*>(stays->quantityField()->parentWidget())->label(), "Qty (cases)");
    EXPECT_EQ(stays->priceField()->text(), "0.00");
    stays->quantityField()->setText("2");
    stays->confirmButton()->click(); // no name: the dialog stays open
    processFor(20);
    EXPECT_TRUE(stays->isVisible());
    EXPECT_EQ(screen->lines().size(), 1);
    stays->nameField()->setText("  Mystery Malt ");
    // A price that cannot be read does not block the line as a missing name does: "abc" is stored
    // as 0. The spaces round the name are trimmed.
    stays->priceField()->setText("abc");
    stays->confirmButton()->click();
    ASSERT_TRUE(processUntil([&] { return screen->lines().size() == 2; }));

    const SupplierOrderLine& typed = screen->lines()[1];
    EXPECT_EQ(typed.productName, "Mystery Malt");
    EXPECT_EQ(typed.casesOrdered, 2);
    EXPECT_DOUBLE_EQ(typed.unitPrice, 0);
    EXPECT_EQ(typed.packSize, 1);
    EXPECT_TRUE(typed.isOffCatalogue());

    purchasing::OrderLineTile* rumTile = screen->tiles()[0];
    EXPECT_EQ(rumTile->stockText()->text(), "Stock: 3  ·  Threshold: 10  (7 below)");
    EXPECT_EQ(rumTile->stockColour(), QColor(0xFF, 0x98, 0x00));
    EXPECT_EQ(screen->tiles()[1]->stockText()->text(), "No stock data");
    EXPECT_EQ(screen->tiles()[1]->summaryText()->text(), "×2 @ £0.00 · off-catalogue");

    // A catalogue line's name cannot change; its link, code and pack stay.
    const SupplierOrderLine picked = screen->lines()[0];
    FreeTextLineDialog* edit = lineDialog(screen, 0);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->windowTitle(), "Edit line");
    EXPECT_TRUE(edit->nameField()->isReadOnly());
    EXPECT_EQ(edit->priceField()->text(), "114.00");
    edit->quantityField()->setText("5");
    edit->confirmButton()->click();
    ASSERT_TRUE(processUntil([&] { return screen->lines()[0].casesOrdered == 5; }));
    // Comparing the whole line shows that the edit touched the quantity and nothing else.
    SupplierOrderLine expected = picked;
    expected.casesOrdered = 5;
    EXPECT_EQ(screen->lines()[0], expected);

    screen->tiles()[1]->removeButton()->click();
    ASSERT_TRUE(processUntil([&] { return screen->lines().size() == 1; }));
    // 5 cases at £114.00 remain once the typed line is gone.
    EXPECT_EQ(screen->totalText()->text(), "Total: £570.00");
}

TEST_F(NewPurchaseOrderTest, AnotherSupplierIsChosenOnlyOnceItsLinesMayGo)
{
    NewPurchaseOrderScreen* screen = open("s1");
    typeLine(screen, "Mystery Malt", "2", "10");
    typeLine(screen, "Other Malt", "1", "10");
    ASSERT_EQ(screen->lines().size(), 2);

    screen->chooseSupplier(QStringLiteral("s2"));
    QMessageBox* ask = dialog<QMessageBox>();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->text(), "Discard 2 lines?");
    ask->button(QMessageBox::Cancel)->click();
    ASSERT_TRUE(processUntil([&] { return !ask->isVisible(); }));
    // Extra turns of the loop give a wrongly applied change time to show before the old supplier
    // is checked.
    processFor(50);
    EXPECT_EQ(screen->supplierId(), "s1");
    EXPECT_EQ(screen->supplierBox()->currentText(), "Speyside Traders");
    EXPECT_EQ(screen->lines().size(), 2);

    screen->chooseSupplier(QStringLiteral("s2"));
    ask = dialog<QMessageBox>();
    ASSERT_TRUE(ask);
    ask->button(QMessageBox::Discard)->click();
    ASSERT_TRUE(processUntil([&] { return screen->supplierId() == "s2"; }));
    EXPECT_TRUE(screen->lines().isEmpty());
    EXPECT_EQ(screen->totalText()->text(), "Total: £0.00");
    EXPECT_EQ(screen->supplierBox()->currentText(), "Lowland Wines");
}

TEST_F(NewPurchaseOrderTest, SaveAsSentWaitsForTheStoreOpensTheOrderAndStoresItOnce)
{
    // A second container over the unwrapped store, with the same sign-in and clock, stands for
    // another device; what the screen saves has to reach it through that store.
    state::ProviderContainer& b = other.start({store, kStoreId, [this] { return now; }, client,
        {QStringLiteral("supplier_catalogue"), QStringLiteral("suggestion_cache"), QStringLiteral("operation_journal")},
        {state::overrideWithValue(areaRegistryProvider, applicationAreas()),
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, auth)}});
    NewPurchaseOrderScreen* screen = open("s1");
    pickRow(screen, "Hedgerow Gin", "2");
    ASSERT_TRUE(processUntil([&] { return screen->lines().size() == 1; }));
    screen->notesField()->setPlainText("   \n ");

    // The refusal is spent by the first save: nothing lifts it, yet the press further down gets
    // through.
    refusing->refuse(QStringLiteral("supplier_orders"));
    await(screen->save(true));
    EXPECT_TRUE(messageShown("Could not save the order: " + RefusingStore::kRefused));
    EXPECT_TRUE(screen->sentButton()->isEnabled()) << "the buttons come back to try again";
    EXPECT_TRUE(screen->supplierBox()->isEnabled());
    EXPECT_TRUE(storedOrders().isEmpty());
    // Eighteen characters are the length of the orders prefix, so this says that no order page was
    // opened after the failure.
    EXPECT_NE(frontPath().left(18), "/suppliers/orders/");

    screen->sentButton()->click();
    ASSERT_TRUE(processUntil([&] { return storedOrders().size() == 1; }));
    const SupplierOrder stored = storedOrders()[0];
    EXPECT_EQ(stored.status, SupplierOrderStatus::sent);
    EXPECT_EQ(stored.sentAt, now);
    EXPECT_FALSE(stored.notes) << "blank notes are none";
    EXPECT_EQ(stored.lines, screen->lines());
    ASSERT_TRUE(processUntil([&] { return frontPath() == "/suppliers/orders/" + stored.id; }));
    EXPECT_FALSE(screen->sentButton()->isEnabled());
    EXPECT_FALSE(screen->draftButton()->isEnabled());
    EXPECT_FALSE(screen->supplierBox()->isEnabled());

    // Called directly, since the disabled buttons would swallow a click. Neither the same save nor
    // a draft save may write a second order.
    await(screen->save(true));
    await(screen->save(false));
    processFor(100);
    EXPECT_EQ(storedOrders().size(), 1) << "a second press stores nothing more";

    // The status is compared too, so an order that arrived in another state would not pass.
    ASSERT_TRUE(processUntil([&] {
        for (const SupplierOrder& order : b.read(supplierOrdersProvider))
            if (order.id == stored.id)
                return order.status == SupplierOrderStatus::sent;
        return false;
    })) << "another device's list shows the order";
}

TEST_F(NewPurchaseOrderTest, APastedOrderIsMappedMatchedAndItsMappingRemembered)
{
    // Columns are counted from zero and there is one heading row. The pasted table has four
    // columns, 0 to 3, so the remembered price column 6 falls outside it and is dropped while the
    // other three roles are kept.
    SupplierParsingTemplate remembered = pasteTemplate("s1", PasteColumnRoles(), 1);
    remembered.codeColumn = 0;
    remembered.nameColumn = 1;
    remembered.quantityColumn = 2;
    remembered.priceColumn = 6; // beyond the table pasted
    container->notifier(parsingTemplatesProvider).save(remembered);

    NewPurchaseOrderScreen* screen = open("s1");
    typeLine(screen, "Typed First", "1", "1");
    const auto openSheet = [&] {
        platform::startDetached(screen->pasteOrder(), QStringLiteral("test paste"));
        return dialog<PasteMapSheet>();
    };
    PasteMapSheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    // One heading and seven data rows. Hedgerow Gin is matched by code; Dropped has no readable
    // price and is left out; "12 cs" is not a plain number, so that quantity becomes 1. Six lines
    // are added, one matched and five to review, which with the typed line makes seven.
    sheet->textField()->setPlainText("Code\tProduct\tQty\tPrice\nC-HED\tHedgerow Gin 70cl\t2\t£50.00\n"
                                     "ZZ9\tMystery Malt\t12 cs\t£1,250.00\nX\tDropped\t1\tn/a\n"
                                     "a\tb\t1\t1\nc\td\t1\t1\ne\tf\t1\t1\ng\th\t1\t1\n");
    sheet->loadTable();
    EXPECT_EQ(sheet->headerRowsText()->text(), "1");
    EXPECT_EQ(sheet->roleMenu(0)->currentText(), "Code");
    EXPECT_EQ(sheet->roleMenu(1)->currentText(), "Name");
    EXPECT_EQ(sheet->roleMenu(2)->currentText(), "Qty");
    EXPECT_EQ(sheet->roleMenu(3)->currentText(), "Skip") << "the price column was beyond the new width";
    EXPECT_EQ(sheet->preview()->rowCount(), 1 + PasteMapSheet::kPreviewRows);
    // A role belongs to one column at a time: giving Name to column 0 takes it from column 1.
    sheet->setRole(0, PasteColumnRole::name);
    EXPECT_EQ(sheet->roleMenu(1)->currentText(), "Skip");
    // Now no column is the name, so adding has to be refused and the sheet stay open.
    sheet->setRole(0, PasteColumnRole::skip);
    sheet->addLines();
    bool warned = false;
    // The flag stays set once the text has been seen, so a warning that goes away again still
    // counts.
    processUntil([&] {
        for (QLabel* label : sheet->findChildren<QLabel*>())
            warned = warned || (label->isVisible() && label->text() == "Map at least the Name column, then Add lines.");
        return warned;
    });
    EXPECT_TRUE(warned);
    EXPECT_TRUE(sheet->isVisible());

    sheet->loadTable(); // the remembered roles again
    sheet->setRole(3, PasteColumnRole::price);
    sheet->addLines();
    ASSERT_TRUE(processUntil([&] { return screen->lines().size() == 7; }));
    // Row numbers in the message count the heading, so the third data row is row 4.
    EXPECT_TRUE(messageShown("Added 6 lines (1 matched, 5 to review). Tap the amber lines to check them. "
                             "1 row skipped (no readable price), 1 quantity set to 1.\nRow 4: \"n/a\" is not an amount."));
    EXPECT_EQ(screen->lines()[1].productName, "Hedgerow Gin") << "C-HED found by its code";
    EXPECT_EQ(screen->lines()[2].productName, "Mystery Malt");
    EXPECT_DOUBLE_EQ(screen->lines()[2].unitPrice, 1250);
    EXPECT_EQ(screen->lines()[2].packSize, 1);
    EXPECT_EQ(screen->lines()[0].productName, "Typed First") << "pasted lines come after the others";
    const std::optional<SupplierParsingTemplate> kept
        = container->notifier(parsingTemplatesProvider).forSupplierPurchaseOrder("s1");
    ASSERT_TRUE(kept);
    // Adding the lines saved the mapping as corrected: price moved from 6 to 3.
    EXPECT_EQ(kept->priceColumn, 3);
    EXPECT_EQ(kept->headerRows, 1);

    // The code matches in any case; nothing readable still keeps the mapping.
    sheet = openSheet();
    ASSERT_TRUE(sheet);
    // The remembered mapping is reused as it is, so the first row counts as the heading. The name
    // and price pasted beside a matched code are not used: the line takes the catalogue's name,
    // £54.00 and pack of 6, and only the quantity 2 comes from the paste.
    sheet->textField()->setPlainText("skip me\nc-hed\tanything\t2\t1\n");
    sheet->loadTable();
    sheet->addLines();
    ASSERT_TRUE(messageShown("Added 1 line (1 matched)."));
    const SupplierOrderLine& gin = screen->lines().back();
    EXPECT_EQ(gin.productName, "Hedgerow Gin");
    EXPECT_DOUBLE_EQ(gin.unitPrice, 54);
    EXPECT_EQ(gin.packSize, 6);
    EXPECT_EQ(gin.casesOrdered, 2);

    sheet = openSheet();
    ASSERT_TRUE(sheet);
    sheet->textField()->setPlainText("only\ta\nheading\tb\n");
    sheet->loadTable();
    // Five heading rows in a two-row table leave nothing to read, yet the mapping is saved with
    // the new count. The lines stay at eight: seven from before and one from the second paste.
    sheet->setHeaderRows(5);
    sheet->addLines();
    EXPECT_TRUE(messageShown("No lines could be read — check the mapping."));
    EXPECT_EQ(container->notifier(parsingTemplatesProvider).forSupplierPurchaseOrder("s1")->headerRows, 5);
    EXPECT_EQ(screen->lines().size(), 8);
}

} // namespace
