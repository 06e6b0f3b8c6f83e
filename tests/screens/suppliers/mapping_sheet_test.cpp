/*
 * Drives the sheet that maps a supplier's row to a Shopify variant, with simulated keys and clicks
 * over a small fixed shop. A test seeds rows with start(), opens the sheet on one of them with
 * open(), then searches and clicks a result, and closed() waits for the sheet to leave the window.
 * Outcomes are read in two places: held() gives the row in the device's catalogue, and storedRow()
 * the one in the store, which is polled after a successful save. The test of panels and buttons
 * skips this path and builds its sheets directly from a row and the shop.
 */
#include "screens/suppliers/mapping_sheet.h"

#include "platform/detached_task.h"
#include "providers/online_store/products_provider.h"
#include "providers/suppliers/supplier_suggestions_provider.h"
#include "screens/suppliers/info_panel.h"
#include "supplier_dialog_fixture.h"
#include "widgets/clamped_label.h"

#include <QCommandLinkButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace ravelin;
using namespace ravelin::test;
using suppliers::MappingSheet;

namespace {

ProductVariant variant(const QString& id, const QString& title, const QString& sku, const QString& price)
{
    ProductVariant v;
    v.id = "gid://shopify/ProductVariant/" + id;
    v.title = title;
    v.sku = sku;
    v.price = price;
    return v;
}

ProductRecord product(const QString& id, const QString& title, QList<ProductVariant> variants)
{
    ShopifyProduct p;
    p.id = "gid://shopify/Product/" + id;
    p.title = title;
    p.variants = std::move(variants);
    return makeProductRecord(p);
}

// The navy strength gin has two sizes, so a match there must also pick the right variant. The
// other two products have one variant under the default title, which the search results leave out
// of their text. The first digit of a variant's number is its product's: 21 and 22 belong to
// product 2.
const Catalogue kShop{
    product("1", "Kestrel Gin", {variant("11", ProductVariant::kDefaultTitle, "KG-70", "32.00")}),
    product("2", "Kestrel Navy Strength Gin",
        {variant("21", "70cl", "KNS-70", "45.00"), variant("22", "5cl", "KNS-5", "6.50")}),
    product("3", "Old Tom Gin", {variant("31", ProductVariant::kDefaultTitle, "OTG-1", "28.00")}),
};

// Works on a copy of the row and does not look the ids up in kShop, so a test can also map a row
// to a product or variant that the shop lacks.
SupplierProduct mappedTo(SupplierProduct row, const QString& productId, const QString& variantId)
{
    row.shopifyProductId = "gid://shopify/Product/" + productId;
    row.shopifyVariantId = "gid://shopify/ProductVariant/" + variantId;
    return row;
}

SupplierProduct gin()
{
    SupplierProduct row = SupplierProduct::create({.supplierId = "S1",
        .priceListId = "pl1",
        .supplierName = "Kestrel Gin",
        .supplierCode = QString("KG70"),
        .price = 30,
        .packSize = 12,
        .unitSize = QString("70cl"),
        .rrp = 3.99});
    return row;
}

// The archived row of the same supplier holding the navy strength 70cl.
SupplierProduct archivedNavy()
{
    SupplierProduct row = mappedTo(catalogueRow("S1", QString("KN70"), "Kestrel Navy 70cl"), "2", "21");
    row.archived = true;
    return row;
}

// Another supplier's row holding the gin.
SupplierProduct othersGin() { return mappedTo(catalogueRow("S2", QString("X1"), "Kestrel Gin"), "1", "11"); }

// Collects the labels in the order findChildren() meets them, which the expected lists rely on,
// and includes hidden ones. A clamped label is asked for its full text, so the result does not
// hang on the width of the panel.
QStringList texts(QWidget* panel)
{
    QStringList out;
    for (QLabel* label : panel->findChildren<QLabel*>()) {
        const auto* clamped = qobject_cast<ui::ClampedLabel*>(label);
        out.append(clamped ? clamped->fullText() : label->text());
    }
    return out;
}

QStringList variantIds(const QList<ProductMatch>& matches)
{
    QStringList ids;
    for (const ProductMatch& match : matches)
        ids.append(match.variant.id.section('/', -1));
    return ids;
}

class MappingSheetTest : public SupplierDialogFixture {
protected:
    // The shop is put in as a value already loaded, so nothing is fetched. The parsed variants
    // still take a while, and the tests read the sheet's suggestions straight after open(), so
    // they must be there before it.
    void start(const QList<SupplierProduct>& rows)
    {
        startWith(rows, {state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(kShop))});
        ASSERT_TRUE(processUntil([&] { return container().read(parsedShopifyVariantsProvider).valueOr(nullptr) != nullptr; }));
    }
    // The sheet's task runs on detached while the test plays the user, so the sheet is found
    // through its parent window. An earlier sheet must be gone by then, or findChild() could
    // return that one. The result can be null, and callers assert it before use.
    MappingSheet* open(const SupplierProduct& row)
    {
        platform::startDetached(MappingSheet::open(container(), row, &window), "test");
        MappingSheet* sheet = window.findChild<MappingSheet*>();
        EXPECT_TRUE(sheet && sheet->isVisible());
        return sheet;
    }
    // Text typed before the index exists is not searched until it does, so this waits first. The
    // field is cleared because keyClicks() adds to what is already there.
    static void search(MappingSheet* sheet, const QString& text)
    {
        ASSERT_TRUE(processUntil([&] { return sheet->searchIndex() != nullptr; }));
        sheet->searchField()->clear();
        QTest::keyClicks(sheet->searchField(), text);
    }
    // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not to
    // the list itself.
    static void click(MappingSheet* sheet, int row)
    {
        QListView* list = sheet->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(sheet->model()->index(row)).center());
    }
    // Null when no question is open, which is also how a test sees that the box has gone.
    QMessageBox* question() { return window.findChild<QMessageBox*>(); }
    static void press(QMessageBox* box, const QString& label)
    {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == label)
                button->click();
        }
    }
    // Waits for the sheet to be gone from the window's children; a sheet that is merely hidden
    // does not count as closed.
    bool closed() { return processUntil([&] { return !window.findChild<MappingSheet*>(); }); }
    // An unknown id gives an empty row, so a comparison with the expected row fails instead of
    // crashing.
    SupplierProduct held(const QString& id)
    {
        for (const SupplierProduct& row : device.rows()) {
            if (row.id == id)
                return row;
        }
        return {};
    }
};

} // namespace

TEST_F(MappingSheetTest, ASearchBySkuFindsTheVariantAndMapsTheRow)
{
    SupplierProduct row = gin();
    // Marked not stocked so that the test can show that mapping a row also takes this mark away.
    row.notStocked = true;
    start({row, othersGin()});
    MappingSheet* sheet = open(row);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(texts(sheet->supplierPanel()),
        (QStringList{"Supplier product", "Kestrel Gin", "KG70", "£30.00 case (12)  ·  £2.50/btl  ·  RRP £3.99", "70cl"}));
    EXPECT_EQ(texts(sheet->mappingPanel()), (QStringList{"Not mapped", "Select a Shopify product below"}));
    // The name and the code can be copied; the hint is greyed.
    const QList<suppliers::InfoRow*> rows = sheet->supplierPanel()->rows();
    // Four rows against five texts: the heading "Supplier product" is a label but not a row, so
    // rows[0] is the name, rows[1] the code and rows[2] the price line.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0]->label()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(rows[1]->label()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(rows[2]->label()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(sheet->mappingPanel()->rows()[0]->flags().muted);
    // isVisibleTo() asks whether the button is shown within the sheet. A row already marked not
    // stocked offers the way back, and an unmapped one has nothing to clear.
    EXPECT_FALSE(sheet->notStockedButton()->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->needingMappingButton()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->clearMappingButton()->isVisibleTo(sheet));
    const QList<ProductMatch> suggestions = sheet->model()->matches();
    ASSERT_FALSE(suggestions.isEmpty());
    EXPECT_EQ(suggestions[0].variant.id, kShop[0]->variants[0].id) << "another supplier's holder does not count";

    // Typed in lower case on purpose. "kns-5" is in KNS-5 but not in KNS-70, so one of the two
    // sizes is left.
    search(sheet, "kns-5");
    ASSERT_EQ(sheet->model()->rowCount(), 1);
    EXPECT_EQ(sheet->model()->index(0).data().toString(), "Kestrel Navy Strength Gin\n5cl  ·  SKU: KNS-5  ·  SKU: KNS-5");
    search(sheet, "   ");
    EXPECT_EQ(sheet->model()->matches(), suggestions) << "white space shows the suggestions again";

    search(sheet, "KG-70");
    ASSERT_EQ(sheet->model()->rowCount(), 1);
    EXPECT_EQ(sheet->model()->index(0).data().toString(), "Kestrel Gin\nSKU: KG-70  ·  SKU: KG-70");
    click(sheet, 0);
    ASSERT_TRUE(closed()) << "a variant another supplier's row holds is mapped without asking";
    // Both ids are set and the not-stocked mark is cleared; any other change to the row would fail
    // the comparison.
    const SupplierProduct expected = mappedTo(row, "1", "11").copyWith({.notStocked = false});
    EXPECT_EQ(held(row.id), expected);
    EXPECT_TRUE(processUntil([&] { return storedRow(row.id) == expected; }));
}

// Both rows belong to supplier S1, and an archived holder still counts: its variant is neither
// suggested nor mapped without a question. Compare the first test, where the holder is another
// supplier's row and nothing is asked.
TEST_F(MappingSheetTest, AVariantAnArchivedRowHoldsIsMappedOnlyAfterMapAnyway)
{
    const SupplierProduct row = gin();
    const SupplierProduct navy = archivedNavy();
    start({row, navy});
    MappingSheet* sheet = open(row);
    ASSERT_TRUE(sheet);
    // The navy strength 70cl would be suggested (low) but for the archived row; the 5cl
    // is another size and the old tom gin another name.
    EXPECT_EQ(variantIds(sheet->model()->matches()), QStringList{"11"})
        << "the variant the archived row holds is not suggested";

    search(sheet, "kns-70");
    click(sheet, 0);
    QMessageBox* box = question();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "Already mapped");
    EXPECT_EQ(box->text(),
        "\"Kestrel Navy Strength Gin\" is already mapped to Kestrel Navy 70cl (code KN70).\n\n"
        "Mapping both to the same product is only right if they are genuinely the same bottle — a normal and a "
        "promotional SKU, for example. Otherwise cancel and pick a different product.");
    press(box, "Cancel");
    // Cancel has to leave all as it was: the row on the device and in the store, and the typed
    // text. The results stay too, so the next click on row 0 hits the same variant without a new
    // search.
    ASSERT_TRUE(processUntil([&] { return !question(); }));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(held(row.id), row);
    EXPECT_EQ(storedRow(row.id), row);
    EXPECT_EQ(sheet->searchField()->text(), "kns-70");

    click(sheet, 0);
    box = question();
    ASSERT_TRUE(box);
    press(box, "Map anyway");
    ASSERT_TRUE(closed());
    const SupplierProduct expected = mappedTo(row, "2", "21");
    EXPECT_EQ(held(row.id), expected);
    // The variant is now shared by two rows; it is not moved away from the archived one.
    EXPECT_EQ(held(navy.id), navy);
    EXPECT_TRUE(processUntil([&] { return storedRow(row.id) == expected; }));
}

TEST_F(MappingSheetTest, AFailedSaveIsShownOnTheOpenSheetAndTheMappingKept)
{
    const SupplierProduct row = gin();
    start({row});
    MappingSheet* sheet = open(row);
    ASSERT_TRUE(sheet);
    // Refused only after start(), so that the row itself is already stored. The second click has
    // to get through with no further call here, so the refusal must be spent on the first save.
    refusing->refuse("supplier_catalogue");
    search(sheet, "otg");
    click(sheet, 0);
    ASSERT_TRUE(processUntil([&] { return sheet->error()->isVisible(); }));
    EXPECT_EQ(sheet->error()->text(), "Could not save the mapping: " + RefusingStore::kRefused);
    EXPECT_EQ(sheet->searchField()->text(), "otg");
    EXPECT_TRUE(sheet->list()->isEnabled());
    const SupplierProduct expected = mappedTo(row, "3", "31");
    EXPECT_EQ(held(row.id), expected) << "the catalogue keeps the mapping chosen";
    // The cache entry is polled because it may be written after the error is shown. It is searched
    // for the end of the variant's id, not decoded.
    EXPECT_TRUE(processUntil([&] {
        return device.box().get(SupplierCatalogueCache::kRowPrefix + row.id).toByteArray().contains("ProductVariant/31");
    })) << "and so does the device's cache";
    EXPECT_EQ(texts(sheet->mappingPanel()), (QStringList{"Mapped to Shopify", "Old Tom Gin", "OTG-1", "£28.00"}));
    EXPECT_TRUE(sheet->clearMappingButton()->isVisibleTo(sheet));
    // The store still has the unmapped row while the catalogue and the cache hold the new mapping.
    EXPECT_EQ(storedRow(row.id), row);

    // The catalogue's row already has this mapping, so the second click changes nothing in it. The
    // sheet must still save, or the store would never catch up.
    click(sheet, 0);
    ASSERT_TRUE(closed());
    EXPECT_TRUE(processUntil([&] { return storedRow(row.id) == expected; }));
}

// The panel follows what the shop can resolve, while the buttons follow the row itself. A row with
// ids can be cleared even if its product is gone, and a row marked not stocked can be put back
// even when mapped. Marking as not stocked is offered to the unmapped, unmarked row alone.
TEST_F(MappingSheetTest, TheMappingPanelAndTheActionsFollowTheRowsState)
{
    // The three actions are given in each case, so a difference in the buttons comes from the row.
    const auto noop = [] {};
    SupplierProduct gone = mappedTo(gin(), "9", "91");
    // Product 2 is in the shop but variant 29 is not, so the panel names the product and shows no
    // SKU or price.
    SupplierProduct lostVariant = mappedTo(gin(), "2", "29");
    SupplierProduct defaultTitle = mappedTo(gin(), "1", "11");
    defaultTitle.notStocked = true;
    const struct {
        SupplierProduct row;
        QStringList panel;
        bool clear, notStocked, needing;
    } cases[] = {
        {gone, {"Not mapped", "Select a Shopify product below"}, true, false, false},
        {lostVariant, {"Mapped to Shopify", "Kestrel Navy Strength Gin"}, true, false, false},
        {defaultTitle, {"Mapped to Shopify", "Kestrel Gin", "KG-70", "£32.00"}, true, false, true},
        {gin(), {"Not mapped", "Select a Shopify product below"}, false, true, false},
    };
    for (const auto& c : cases) {
        MappingSheet sheet({.row = c.row,
            .onClearMapping = noop,
            .onMarkNotStocked = noop,
            .onMarkNeedingMapping = noop,
            .products = kShop});
        EXPECT_EQ(texts(sheet.mappingPanel()), c.panel) << c.row.shopifyVariantId.value_or("-").toStdString();
        EXPECT_EQ(sheet.clearMappingButton()->isVisibleTo(&sheet), c.clear);
        EXPECT_EQ(sheet.notStockedButton()->isVisibleTo(&sheet), c.notStocked);
        EXPECT_EQ(sheet.needingMappingButton()->isVisibleTo(&sheet), c.needing);
    }
}

TEST_F(MappingSheetTest, WhatIsTypedBeforeTheIndexIsBuiltIsSearchedOnceItIs)
{
    const SupplierProduct row = gin();
    start({row});
    MappingSheet* sheet = open(row);
    ASSERT_TRUE(sheet);
    const QList<ProductMatch> suggestions = sheet->model()->matches();
    // open() does not wait for the index, so this holds as long as nothing turns the event loop in
    // between.
    ASSERT_FALSE(sheet->searchIndex());
    QTest::keyClicks(sheet->searchField(), "kns-5");
    EXPECT_EQ(sheet->model()->matches(), suggestions) << "the suggestions stay until the search can run";
    ASSERT_TRUE(processUntil([&] { return sheet->searchIndex() != nullptr; }));
    // No further key is pressed: the text already in the field must be searched when the index
    // arrives.
    ASSERT_EQ(sheet->model()->rowCount(), 1);
    EXPECT_EQ(sheet->model()->matches()[0].variant.sku, "KNS-5");
    sheet->reject();
    EXPECT_TRUE(closed());
}

TEST_F(MappingSheetTest, TheStatusActionsChangeTheRowAndClose)
{
    SupplierProduct notStocked = gin();
    notStocked.notStocked = true;
    const SupplierProduct mapped = mappedTo(catalogueRow("S1", QString("OT"), "Old Tom"), "3", "31");
    start({notStocked, mapped});

    MappingSheet* sheet = open(notStocked);
    ASSERT_TRUE(sheet);
    sheet->needingMappingButton()->click();
    // The first sheet must be gone before the next open(), which takes the first sheet it finds in
    // the window.
    ASSERT_TRUE(closed());
    EXPECT_FALSE(held(notStocked.id).notStocked);

    sheet = open(mapped);
    ASSERT_TRUE(sheet);
    sheet->clearMappingButton()->click();
    ASSERT_TRUE(closed());
    EXPECT_FALSE(held(mapped.id).shopifyProductId);
    // The row is checked to exist first, so a row missing from the store does not pass for a
    // cleared one.
    EXPECT_TRUE(processUntil([&] { return storedRow(mapped.id) && !storedRow(mapped.id)->shopifyVariantId; }));
}
