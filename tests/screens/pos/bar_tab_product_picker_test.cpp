/*
 * Checks a bar tab's product picker: what its tiles show, what the search leaves over and what a
 * pick does to the tab. Each test opens a tab through the notifier, then builds a picker on that
 * tab's local id and reads the tab back. The second test first opens a shell tab and passes its id
 * to the picker, because that shell tab has to close once a product is added.
 */
#include "screens/pos/bar_tab_product_picker.h"

#include "bar_tab_screens_fixture.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/bar/variant_chooser.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using pos::BarTabProductPicker;
using pos::PickerTileModel;

namespace {

class PickerPage : public BarTabScreensFixture {
protected:
    BarTabProductPicker* open(const QString& localId, const QString& shellTabId = {})
    {
        auto* picker = new BarTabProductPicker(*container, router, localId, shellTabId, &window);
        picker->resize(900, 700);
        picker->show();
        return picker;
    }
    // The tile's price and units on the tab, by the product's title.
    std::pair<QString, qint64> tile(BarTabProductPicker* picker, const QString& title)
    {
        PickerTileModel* model = picker->tiles();
        // A title that isn't found gives an empty price and 0 units, so 0 units alone doesn't
        // prove that a tile exists; the rum check compares the price too.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            if (index.data().toString() == title)
                return {index.data(PickerTileModel::PriceRole).toString(), index.data(PickerTileModel::QuantityRole).toLongLong()};
        }
        return {};
    }
    ProductRecord product(BarTabProductPicker* picker, const QString& title)
    {
        for (const ProductRecord& p : picker->tiles()->products()) {
            if (p->title == title)
                return p;
        }
        return nullptr;
    }
};

TEST_F(PickerPage, TilesShowPricesAndTheUnitsOnTheTabAndTheSearchCanFindNothing)
{
    const DraftOrder opened = await(tabs().openTab(QString("Table 4")));
    await(tabs().addItem(opened.localId, whisky[0]));
    await(tabs().addItem(opened.localId, whisky[2]));
    BarTabProductPicker* picker = open(opened.localId);
    ASSERT_TRUE(processUntil([&] { return tile(picker, "Brindle's Bar - Whisky").second == 2; }))
        << "one unit each of two variants counts 2";
    // Three sizes at 3.00, 4.50 and 6.00 give "from" and the lowest price; the rum has one price
    // and shows it bare.
    EXPECT_EQ(tile(picker, "Brindle's Bar - Whisky").first, "from \u00A33.00");
    EXPECT_EQ(tile(picker, "Brindle's Bar - Rum"), std::make_pair(QString("\u00A33.50"), qint64(0)));

    picker->search()->setText("nothing like it");
    // Read straight after setText with no wait, so the filter has to apply within that call.
    EXPECT_EQ(picker->tiles()->rowCount(), 0);
    EXPECT_TRUE(picker->noProducts()->isVisible());
    EXPECT_EQ(picker->noProducts()->text(), "No bar products found\nDownload products in the main app first");
}

TEST_F(PickerPage, PickingAddsOneUnitAndGoesBackWhileADismissedSheetAddsNothing)
{
    const DraftOrder opened = await(tabs().openTab(QString("Table 4")));
    TabManagerNotifier& shell = container->notifier(tabManagerProvider);
    shell.openOrFocus("/bar-tabs/" + opened.localId + "/add-items");
    const QString pickerTab = shell.state().activeTabId;
    BarTabProductPicker* picker = open(opened.localId, pickerTab);

    // Held rather than awaited, since the sheet must be found and rejected before the pick can
    // finish.
    auto dismissed = picker->pick(product(picker, "Brindle's Bar - Whisky"));
    bar::VariantChooser* sheet = nullptr;
    ASSERT_TRUE(processUntil([&] {
        sheet = picker->findChild<bar::VariantChooser*>();
        return sheet && sheet->isVisible();
    }));
    ASSERT_EQ(sheet->rows().size(), 3);
    sheet->reject();
    await(std::move(dismissed));
    EXPECT_TRUE(tab(opened.localId)->lineItems.isEmpty());
    EXPECT_NE(shell.state().tab(pickerTab), nullptr) << "the picker stays";

    // The rum has a single variant, so the pick is awaited directly with no sheet to answer.
    await(picker->pick(product(picker, "Brindle's Bar - Rum")));
    ASSERT_EQ(tab(opened.localId)->lineItems.size(), 1);
    EXPECT_EQ(tab(opened.localId)->lineItems[0].variantId, rum);
    ASSERT_TRUE(processUntil([&] { return shell.state().tab(pickerTab) == nullptr; })) << "back to the tab";
    EXPECT_EQ(shell.state().activePath(), "/bar-tabs/" + QString::fromUtf8(QUrl::toPercentEncoding(opened.localId)));
}

} // namespace
