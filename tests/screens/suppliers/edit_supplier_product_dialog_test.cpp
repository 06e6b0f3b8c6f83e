/*
 * Opens the product editor on one catalogue row, types into it as a user would, and checks the
 * field errors, the price hint and what is stored. Each test starts the fixture with a single
 * mapped product, opens the dialog, and ends it by Save or Cancel. The outcome is compared in two
 * places, the device's own rows and the document in the store, because the store may follow later.
 */
#include "screens/suppliers/edit_supplier_product_dialog.h"

#include "platform/detached_task.h"
#include "supplier_dialog_fixture.h"
#include "widgets/form_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace ravelin;
using namespace ravelin::test;
using suppliers::EditSupplierProductDialog;

namespace {

// Carries shop ids and a not-stocked mark that the dialog's tested fields do not show, so a save
// that rebuilt the row from those fields alone would be caught. The price of 30 for a pack of 12
// gives the automatic bottle price of 2.50.
SupplierProduct mappedGin()
{
    SupplierProduct row = SupplierProduct::create({.supplierId = QStringLiteral("S1"),
        .priceListId = QStringLiteral("pl1"),
        .supplierName = QStringLiteral("Kestrel Gin"),
        .supplierCode = QStringLiteral("KG70"),
        .price = 30,
        .packSize = 12,
        .unitSize = QStringLiteral("70cl")});
    row.shopifyProductId = QStringLiteral("gid://shopify/Product/1");
    row.shopifyVariantId = QStringLiteral("gid://shopify/ProductVariant/11");
    row.notStocked = true;
    row.archived = true;
    return row;
}

class EditSupplierProductDialogTest : public SupplierDialogFixture {
protected:
    // Opens the editor as the catalogue tab does and gives the dialog shown.
    EditSupplierProductDialog* open(const SupplierProduct& row)
    {
        // The editor has to be on show by the time startDetached returns, since it is looked up at
        // once without polling. The check inside is an EXPECT because the function returns a
        // value, so callers assert on the pointer themselves.
        platform::startDetached(EditSupplierProductDialog::edit(container(), row, &window), "test");
        EditSupplierProductDialog* dialog = window.findChild<EditSupplierProductDialog*>();
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }
    static void retype(EditSupplierProductDialog* dialog, const QString& label, const QString& text)
    {
        // Sends key events and does not set the text, so the field reacts as it does to a user.
        // Selecting all makes the typing replace the old value; an empty text would send no keys,
        // so Backspace clears the selection instead.
        QLineEdit* edit = dialog->field(label)->edit();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }
    static QString hint(EditSupplierProductDialog* dialog)
    {
        return dialog->field("Bottle price override (£)")->edit()->placeholderText();
    }
    // True once the dialog object is gone and not merely hidden, so a dialog pointer must not be
    // used afterwards.
    bool closed() { return processUntil([&] { return !window.findChild<EditSupplierProductDialog*>(); }); }
};

} // namespace

TEST_F(EditSupplierProductDialogTest, ChecksTheFieldsAndStoresTheEditedRowKeepingItsMapping)
{
    const SupplierProduct gin = mappedGin();
    startWith({gin});
    EditSupplierProductDialog* dialog = open(gin);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Edit Product");
    EXPECT_EQ(dialog->field("Case price (£)")->text(), "30.00");
    EXPECT_EQ(hint(dialog), "auto: £2.50");
    retype(dialog, "Pack size", "");
    EXPECT_EQ(hint(dialog), "leave blank to auto-calculate");

    // One bad value for each rule: a name of spaces only, a fractional pack size, an exponent form
    // that a plain number parser would read as 40, and a negative price. The untouched case price
    // shows that only failing fields are marked.
    retype(dialog, "Product name", "   ");
    retype(dialog, "Pack size", "6.5");
    retype(dialog, "ABV (%)", "4e1");
    retype(dialog, "RRP (£)", "-1");
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->field("Product name")->error(), "Required");
    EXPECT_EQ(dialog->field("Pack size")->error(), "Whole number");
    EXPECT_EQ(dialog->field("ABV (%)")->error(), "Invalid number");
    EXPECT_EQ(dialog->field("RRP (£)")->error(), "Invalid number");
    EXPECT_EQ(dialog->field("Case price (£)")->error(), "");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(device.rows()[0], gin) << "nothing is saved while a field fails";

    retype(dialog, "Product name", "Kestrel Gin Navy Strength");
    // Spaces alone in an optional field are stored as no value, whereas in the product name above
    // they are an error.
    retype(dialog, "Supplier code", "   ");
    // Zero is accepted as a pack size and saved, but a bottle price cannot be divided out of it,
    // so the hint falls back to the blank one.
    retype(dialog, "Pack size", "0");
    EXPECT_EQ(hint(dialog), "leave blank to auto-calculate");
    retype(dialog, "ABV (%)", "57");
    retype(dialog, "RRP (£)", "42.5");
    QTest::keyClicks(dialog->comments(), "Batch 3");
    dialog->saveButton()->click();
    ASSERT_TRUE(closed());

    SupplierProduct expected = gin;
    expected.supplierName = QStringLiteral("Kestrel Gin Navy Strength");
    expected.supplierCode.reset();
    expected.packSize = 0;
    expected.abv = 57;
    expected.rrp = 42.5;
    expected.comments = QStringLiteral("Batch 3");
    // Saving an edit brings an archived row back, while the not-stocked mark and the shop ids stay
    // as they were.
    expected.archived = false;
    EXPECT_EQ(device.rows()[0], expected);
    ASSERT_TRUE(processUntil([&] { return storedRow(gin.id) == expected; }));
}

TEST_F(EditSupplierProductDialogTest, AFailedSaveShowsItsErrorAndKeepsWhatWasTyped)
{
    const SupplierProduct gin = mappedGin();
    startWith({gin});
    EditSupplierProductDialog* dialog = open(gin);
    ASSERT_TRUE(dialog);
    // The refusal is used up by one write: the second Save below succeeds without anything being
    // reset.
    refusing->refuse("supplier_catalogue");
    retype(dialog, "Case price (£)", "31.75");
    dialog->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return dialog->error()->isVisible(); }));
    EXPECT_EQ(dialog->error()->text(), "Could not save the product: " + RefusingStore::kRefused);
    // The typed price stays in the field and Save is enabled again, so a retry needs no retyping,
    // while the store still holds 30.
    EXPECT_EQ(dialog->field("Case price (£)")->text(), "31.75");
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_EQ(storedRow(gin.id)->price, 30);

    dialog->saveButton()->click();
    ASSERT_TRUE(closed());
    ASSERT_TRUE(processUntil([&] { return storedRow(gin.id)->price == 31.75; }));
}

TEST_F(EditSupplierProductDialogTest, CancelLeavesTheRowUntouched)
{
    const SupplierProduct gin = mappedGin();
    startWith({gin});
    EditSupplierProductDialog* dialog = open(gin);
    ASSERT_TRUE(dialog);
    retype(dialog, "Case price (£)", "99");
    dialog->cancelButton()->click();
    ASSERT_TRUE(closed());
    // Both the device's row and the stored document are compared, so a change made only in memory
    // would be noticed too.
    EXPECT_EQ(device.rows()[0], gin);
    EXPECT_EQ(storedRow(gin.id), gin);
}
