#include "screens/suppliers/archived_supplier_products_dialog.h"

#include "platform/detached_task.h"
#include "supplier_dialog_fixture.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>

using namespace ravelin;
using namespace ravelin::test;
using suppliers::ArchivedSupplierProductsDialog;

namespace {

SupplierProduct archivedRow(const QString& supplier, const std::optional<QString>& code, const QString& name,
    bool mapped = false)
{
    SupplierProduct row = catalogueRow(supplier, code, name);
    row.archived = true;
    if (mapped) {
        row.shopifyProductId = QStringLiteral("gid://shopify/Product/1");
        row.shopifyVariantId = QStringLiteral("gid://shopify/ProductVariant/11");
    }
    return row;
}

class ArchivedSupplierProductsDialogTest : public SupplierDialogFixture {
protected:
    ArchivedSupplierProductsDialog* open(const QList<SupplierProduct>& archived)
    {
        platform::startDetached(ArchivedSupplierProductsDialog::review(container(), archived, &window), "test");
        ArchivedSupplierProductsDialog* dialog = window.findChild<ArchivedSupplierProductsDialog*>();
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }
    static QStringList shown(ArchivedSupplierProductsDialog* dialog)
    {
        QStringList texts;
        for (int i = 0; i < dialog->model()->rowCount(); ++i)
            texts.append(dialog->model()->index(i).data().toString());
        return texts;
    }
    static void tick(ArchivedSupplierProductsDialog* dialog, const QString& name)
    {
        for (int i = 0; i < dialog->model()->rowCount(); ++i) {
            if (dialog->model()->rows()[i].supplierName == name)
                dialog->model()->setData(dialog->model()->index(i), Qt::Checked, Qt::CheckStateRole);
        }
    }
    bool archivedInStore(const SupplierProduct& row) { return storedRow(row.id)->archived; }
};

} // namespace

TEST_F(ArchivedSupplierProductsDialogTest, ListsTheSuppliersArchivedRowsAndRestoresTheTickedOnes)
{
    const SupplierProduct zed = archivedRow("S1", QString("Z1"), "Zed Rum", true);
    const SupplierProduct lower = archivedRow("S1", QString(""), "apple brandy");
    const SupplierProduct upper = archivedRow("S1", std::nullopt, "Apple <b>Brandy</b>", true);
    const SupplierProduct plain = archivedRow("S1", QString("G1"), "Gin");
    const SupplierProduct other = archivedRow("S2", QString("X1"), "Another's");
    const SupplierProduct active = catalogueRow("S1", QString("V1"), "Vodka");
    startWith({zed, lower, upper, plain, other, active});

    ArchivedSupplierProductsDialog* dialog = open({zed, lower, upper, plain});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title()->text(), "Archived products (4)");
    EXPECT_EQ(dialog->note()->text(),
        "These products were archived (hidden), not deleted. Tick any and Restore to bring them back into the catalogue.");
    EXPECT_EQ(shown(dialog),
        (QStringList{"Apple <b>Brandy</b>\nmapped to Shopify", "Gin\nG1", "Zed Rum\nZ1 · mapped to Shopify", "apple brandy"}));
    EXPECT_EQ(dialog->restoreButton()->text(), "Restore 0");
    EXPECT_FALSE(dialog->restoreButton()->isEnabled());

    tick(dialog, "Zed Rum");
    tick(dialog, "Gin");
    EXPECT_EQ(dialog->restoreButton()->text(), "Restore 2");
    ASSERT_TRUE(dialog->restoreButton()->isEnabled());
    dialog->restoreButton()->click();
    ASSERT_TRUE(processUntil([&] { return dialog->restoreButton()->text() == "Restore 0"; }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->model()->rows().size(), 2);
    EXPECT_EQ(dialog->title()->text(), "Archived products (2)");
    EXPECT_FALSE(dialog->restoreButton()->isEnabled());
    ASSERT_TRUE(processUntil([&] { return !archivedInStore(zed) && !archivedInStore(plain); }));
    EXPECT_TRUE(archivedInStore(upper));
    EXPECT_TRUE(archivedInStore(other));
    EXPECT_EQ(storedRow(zed.id)->shopifyProductId, zed.shopifyProductId);

    // A ticked row restored elsewhere meanwhile leaves the list and is not written again.
    tick(dialog, "apple brandy");
    await(device.catalogue().restoreProducts({lower.id}));
    EXPECT_EQ(dialog->model()->rows().size(), 1);
    refusing->refuse("supplier_catalogue");
    dialog->restoreButton()->click();
    ASSERT_TRUE(processUntil([&] { return dialog->restoreButton()->text() == "Restore 0"; }));
    EXPECT_FALSE(dialog->error()->isVisibleTo(dialog)) << "nothing was written, so nothing was refused";

    tick(dialog, "Apple <b>Brandy</b>");
    dialog->restoreButton()->click();
    ASSERT_TRUE(processUntil([&] { return dialog->error()->isVisibleTo(dialog); }));
    EXPECT_EQ(dialog->error()->text(), "Could not restore the products: " + RefusingStore::kRefused);
    EXPECT_EQ(dialog->title()->text(), "Archived products (0)");
    EXPECT_EQ(dialog->note()->text(), "Nothing archived. Restored items appear back in the catalogue.");
    EXPECT_FALSE(dialog->list()->isVisibleTo(dialog));
    dialog->closeButton()->click();
    ASSERT_TRUE(processUntil([&] { return !window.findChild<ArchivedSupplierProductsDialog*>(); }));
}
