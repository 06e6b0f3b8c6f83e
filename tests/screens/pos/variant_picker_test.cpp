/*
 * Checks that the variant picker lists each choice by variant title and price, and that a tap
 * closes it before reporting the choice. Helpers build one-variant products, read the rows back
 * from the list widget and click a row as a user would. The second test's callback records the
 * dialog's visibility along with the title, which is how the order of closing and picking is seen.
 */
#include "screens/pos/variant_picker_dialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;

namespace {

VariantChoice choice(const QString& productTitle, const QString& variantTitle, const QString& price)
{
    ShopifyProduct product;
    // Ids are made from the titles, so choices with the same product title share a product id, as
    // the two rum rows do.
    product.id = "gid://shopify/Product/" + productTitle;
    product.title = productTitle;
    ProductVariant variant;
    variant.id = product.id + "/" + variantTitle;
    variant.title = variantTitle;
    variant.price = price;
    product.variants = {variant};
    return {makeProductRecord(product), variant};
}

struct Row {
    QString title;
    QString price;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rowsOf(const VariantPickerDialog& dialog)
{
    std::vector<Row> rows;
    for (int i = 0; i < dialog.list()->count(); ++i)
        rows.push_back({dialog.list()->item(i)->text(), dialog.list()->item(i)->data(Qt::UserRole + 1).toString()});
    return rows;
}

void tapRow(VariantPickerDialog& dialog, int row)
{
    QListWidget* list = dialog.list();
    // Item rectangles are in viewport coordinates, so the click has to go to the viewport and not
    // to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

TEST(VariantPicker, RowsShowVariantTitlesAndPricesWhateverTheirProduct)
{
    VariantPickerDialog dialog("Select variant",
        {choice("Kestrel Gin", "70cl", "32.5"), choice("Harbour Rum", "5cl", "not a price"),
            choice("Harbour Rum", "<b>20cl</b>", "1e999")},
        {});
    // Text that is no number and a figure too large for a double both show as £0.00, and markup in
    // a title stays literal text.
    EXPECT_EQ(rowsOf(dialog),
        (std::vector<Row>{{"70cl", "£32.50"}, {"5cl", "£0.00"}, {"<b>20cl</b>", "£0.00"}}));
    EXPECT_LE(dialog.maximumWidth(), 380);
    EXPECT_LE(dialog.maximumHeight(), 480);
}

TEST(VariantPicker, ARowClosesThePickerBeforeItsChoiceIsPickedAndCancelPicksNothing)
{
    std::vector<std::pair<QString, bool>> picked;
    VariantPickerDialog* dialog = nullptr;
    // The pointer is captured by reference because the dialog is created after this callback, and
    // again for the second case.
    const auto pick = [&](const VariantChoice& c) { picked.emplace_back(c.variant.title, dialog->isVisible()); };
    dialog = new VariantPickerDialog("Kestrel Gin", {choice("Kestrel Gin", "5cl", "4"), choice("Kestrel Gin", "70cl", "32")}, pick);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    tapRow(*dialog, 1);
    EXPECT_EQ(picked, (std::vector<std::pair<QString, bool>>{{"70cl", false}}));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    delete dialog;

    picked.clear();
    dialog = new VariantPickerDialog("Kestrel Gin", {choice("Kestrel Gin", "5cl", "4")}, pick);
    dialog->show();
    dialog->cancelButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(picked.empty());
    delete dialog;
}

} // namespace
